// Stand-in for the maker's advertising library: a manager that keeps its
// listener and shows nothing.
#include <mutex>

#include "platform/maker/AdvertiseApi.h"

namespace {

class CAdvertiseMgr final : public IBLLAdvertiseMgr {
 public:
  bool Init() override { return true; }
  void Uninit() override { SetListener(nullptr); }
  void SetListener(IBLLAdvertiseMgrInterface* newListener) override {
    std::lock_guard guard(lock);
    listener = newListener;
  }

 private:
  std::mutex lock;
  IBLLAdvertiseMgrInterface* listener = nullptr;  // guarded by lock; not owned
};

}  // namespace

#define TW_ADV_EXPORT extern "C" __attribute__((visibility("default")))

TW_ADV_EXPORT IBLLAdvertiseMgr* getBLLAdvertiseMgrDLL() { return new CAdvertiseMgr(); }
TW_ADV_EXPORT IBLLAdvertiseMgr* getBLLAdvertiseMgrDLL2() { return new CAdvertiseMgr(); }
TW_ADV_EXPORT void releaseBLLAdvertiseMgrDLL(IBLLAdvertiseMgr* manager) { delete static_cast<CAdvertiseMgr*>(manager); }
TW_ADV_EXPORT void releaseBLLAdvertiseMgrDLL2(IBLLAdvertiseMgr* manager) { delete static_cast<CAdvertiseMgr*>(manager); }
