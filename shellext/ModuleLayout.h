#pragma once
// The extension libraries lie among the program's parts; the program, its
// data and the machine's registry store are found from a library's path.
#include <string>

#include "platform/base/InstallLayout.h"

// The layout (see InstallLayoutOf) of the program whose library is at
// modulePath; empty when the path names no folder or is not valid text.
tw::InstallLayout ModuleLayout(const std::wstring& modulePath);
