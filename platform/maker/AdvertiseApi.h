#pragma once
// The advertising library's interface. Its four exports give and release
// the advertising manager; the manager's third operation takes the
// program's listener, which the library tells about its status.

class IBLLAdvertiseMgrInterface {
 public:
  virtual void OnAdStatus(const wchar_t* status) = 0;

 protected:
  ~IBLLAdvertiseMgrInterface() = default;
};

class IBLLAdvertiseMgr {
 public:
  virtual bool Init() = 0;
  virtual void Uninit() = 0;
  virtual void SetListener(IBLLAdvertiseMgrInterface* listener) = 0;

 protected:
  ~IBLLAdvertiseMgr() = default;
};

using GetAdvertiseMgrFn = IBLLAdvertiseMgr* (*)();
using ReleaseAdvertiseMgrFn = void (*)(IBLLAdvertiseMgr* manager);
inline constexpr const char* kAdvertiseExports[4] = {"getBLLAdvertiseMgrDLL", "getBLLAdvertiseMgrDLL2",
                                                     "releaseBLLAdvertiseMgrDLL", "releaseBLLAdvertiseMgrDLL2"};
