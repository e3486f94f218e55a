#pragma once

enum class ShellExtensionKind {
  kCommand,      // TWZipExtShell, the root item with sub-entries
  kContextMenu,  // TWZipExt, the flat menu
};
