#include "app/archive/IWindowHandle.h"

IWindowHandle::~IWindowHandle() = default;
