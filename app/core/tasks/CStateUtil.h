#pragma once

namespace tw::core {

// A word of state bits that business objects derive from. Not locked.
class CStateUtil {
 public:
  virtual ~CStateUtil() = default;
  virtual void SetState(int value) { flags = value; }
  virtual void AddState(int bits) { flags |= bits; }
  virtual void RemoveState(int bits) { flags &= ~bits; }
  // True when every given bit is set; an empty mask is always true.
  virtual bool HasState(int bits) const { return (flags & bits) == bits; }

 protected:
  int flags = 0;
};

}  // namespace tw::core
