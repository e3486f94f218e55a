/*
 * Defines the out-of-line virtual destructor of the window-owned interface.
 */
#include "app/archive/IWindowHandle.h"

namespace tw::archive {

IWindowHandle::~IWindowHandle() = default;

}  // namespace tw::archive
