// An advertising library that lacks only its last export.
extern "C" {
__attribute__((visibility("default"))) void* getBLLAdvertiseMgrDLL() { return nullptr; }
__attribute__((visibility("default"))) void* getBLLAdvertiseMgrDLL2() { return nullptr; }
__attribute__((visibility("default"))) void releaseBLLAdvertiseMgrDLL(void*) {}
}
