# cmake -D BUILD=<tree> -D PREFIX=<folder> -P TwE2eInstall.cmake
# A fresh installation of the tree for the end-to-end tests, with the file
# managers' extension folders inside it (never the system's).
file(REMOVE_RECURSE ${PREFIX})
set(ENV{TW_THUNARX_EXTENSION_DIR} ${PREFIX}/extensions)
set(ENV{TW_NAUTILUS_EXTENSION_DIR} ${PREFIX}/extensions)
set(ENV{DESTDIR} "")
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
  OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${result}):\n${out}")
endif()
