#pragma once

namespace tw::core {

// Marks a class as the process's single instance (the module business
// objects). It adds no data; the class keeps its own accessor.
template <class T>
class CSingleton {
 public:
  CSingleton(const CSingleton&) = delete;
  CSingleton& operator=(const CSingleton&) = delete;

 protected:
  CSingleton() = default;
  ~CSingleton() = default;
};

}  // namespace tw::core
