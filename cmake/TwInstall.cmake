# The installed layout, as a distribution package lays it out (the program
# finds its parts from its own place; see platform/base/InstallLayout.h):
#   bin/TWZip                the one program a user starts
#   lib/tollwickzip/         private libraries and helper programs
#   share/tollwickzip/       res/, icons/, product.json, the machine's registry
#   share/applications/TollwickZip.desktop, share/icons/hicolor/*/apps/tollwickzip.png
# and links to the two extension libraries in the file managers' extension
# folders. lib/tollwickzip/installed-files lists all of it for
# lib/tollwickzip/twzip-uninstall. The three folders are the program's own
# constants too (kProgramsSubdir, kPartsSubdir, kDataSubdir).
set(TW_PROGRAMS_DIR bin)
set(TW_PARTS_DIR lib/tollwickzip)
set(TW_DATA_DIR share/tollwickzip)
set(TW_ICON_SIZES 16 24 32 48 64 96 128)

# "installable" builds what the install copies, and not the tests.
add_custom_target(installable)

# tw_install_parts(<targets...>): libraries and helpers into the parts folder.
function(tw_install_parts)
  install(TARGETS ${ARGN} RUNTIME DESTINATION ${TW_PARTS_DIR} LIBRARY DESTINATION ${TW_PARTS_DIR} NAMELINK_SKIP)
  add_dependencies(installable ${ARGN})
endfunction()

# The first install step: which shared folders the install is about to make
# (TW_NEW_FOLDERS; the uninstall removes those again once empty, and no
# folder that was there before). A stage (DESTDIR) is empty, so it would name
# them all; on the target system they belong to the package manager and to
# other packages, and a staged install names none.
function(tw_install_begin)
  set(folders . bin lib share share/applications share/icons share/icons/hicolor)
  foreach(size IN LISTS TW_ICON_SIZES)
    list(APPEND folders share/icons/hicolor/${size}x${size} share/icons/hicolor/${size}x${size}/apps)
  endforeach()
  install(CODE "
    set(TW_NEW_FOLDERS \"\")
    if(\"\$ENV{DESTDIR}\" STREQUAL \"\")
      foreach(folder ${folders})
        get_filename_component(path \"\${CMAKE_INSTALL_PREFIX}/\${folder}\" ABSOLUTE)
        if(NOT IS_DIRECTORY \"\${path}\")
          list(APPEND TW_NEW_FOLDERS \"\${path}\")
        endif()
      endforeach()
    endif()")
endfunction()

# tw_install_extension_link(<file> <folder> <variable> <manager>): a link in
# a file manager's extension folder to the library in the parts folder. The
# folder can be moved at install time through the environment variable of
# that name (tests point it into their prefix). A staged install (DESTDIR)
# makes the folder inside the stage. Any other install links only when no
# user but root can replace the library (its folder and every folder above
# it belong to root): a file manager, root's included, would run that code.
function(tw_install_extension_link file folder variable manager)
  install(CODE "
    set(folder \"${folder}\")
    if(DEFINED ENV{${variable}})
      set(folder \"\$ENV{${variable}}\")
    endif()
    get_filename_component(target \"\${CMAKE_INSTALL_PREFIX}/${TW_PARTS_DIR}/${file}\" ABSOLUTE)
    set(link \"\$ENV{DESTDIR}\${folder}/${file}\")
    set(safe TRUE)
    if(\"\$ENV{DESTDIR}\" STREQUAL \"\")
      set(dir \"\${target}\")
      while(safe AND NOT dir STREQUAL \"/\")
        get_filename_component(dir \"\${dir}\" DIRECTORY)
        execute_process(COMMAND stat -c %u:%G:%A \"\${dir}\" OUTPUT_VARIABLE owner OUTPUT_STRIP_TRAILING_WHITESPACE)
        # Root's, not writable by others (the sticky /tmp is no exception:
        # anyone may make the folder below it), and by a group only where
        # that is root's or Debian's staff, who may write /usr/local/bin
        # anyway.
        if(NOT owner MATCHES \"^0:[^:]*:d.......-.\" OR
           (owner MATCHES \"^0:[^:]*:d....w\" AND NOT owner MATCHES \"^0:(root|staff):\"))
          set(safe FALSE)
        endif()
      endwhile()
    else()
      file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${folder}\")
    endif()
    string(FIND \"\${folder}/\" \"\${CMAKE_INSTALL_PREFIX}/\" inside)
    if(NOT IS_DIRECTORY \"\$ENV{DESTDIR}\${folder}\")
      message(STATUS \"${manager} is not installed (no \${folder}): no menus there\")
    elseif(NOT safe AND NOT inside EQUAL 0)
      message(STATUS \"${manager}: no menus from this install; they need a system install (by root, into a folder only root can write)\")
    else()
      message(STATUS \"Installing: \${link}\")
      file(CREATE_LINK \"\${target}\" \"\${link}\" RESULT rc SYMBOLIC)
      if(NOT rc EQUAL 0)
        message(WARNING \"${file} could not be linked into \${folder}: \${rc}\")
      else()
        list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${link}\")
        set(TW_LINKED TRUE)
      endif()
    endif()")
endfunction()

# The last install step: the machine-wide registration of the menus when
# this install made their links (not for a stage: the package's own
# scripts register), then the list of what the install made.
function(tw_install_end)
  install(PROGRAMS ${CMAKE_SOURCE_DIR}/scripts/twzip-uninstall DESTINATION ${TW_PARTS_DIR})
  install(CODE "
    set(parts \"\${CMAKE_INSTALL_PREFIX}/${TW_PARTS_DIR}\")
    set(data \"\${CMAKE_INSTALL_PREFIX}/${TW_DATA_DIR}\")
    if(\"\$ENV{DESTDIR}\" STREQUAL \"\" AND TW_LINKED)
      execute_process(COMMAND \"\${parts}/twzip-shellext-register\" RESULT_VARIABLE rc)
      if(NOT rc EQUAL 0)
        message(WARNING \"twzip-shellext-register failed: \${rc}\")
      endif()
    endif()
    set(list \"\$ENV{DESTDIR}\${parts}/installed-files\")
    set(text \"\")
    foreach(path IN LISTS CMAKE_INSTALL_MANIFEST_FILES ITEMS \"\${list}\")
      if(NOT \"\$ENV{DESTDIR}\" STREQUAL \"\")
        string(REPLACE \"\$ENV{DESTDIR}\" \"\" path \"\${path}\")
      endif()
      string(APPEND text \"f \${path}\\n\")
    endforeach()
    # Written by the registration, and by nothing that the list names.
    string(APPEND text \"f \${data}/registry\\nf \${data}/registry.lock\\n\")
    list(REVERSE TW_NEW_FOLDERS)
    foreach(path IN LISTS TW_NEW_FOLDERS)
      string(APPEND text \"d \${path}\\n\")
    endforeach()
    message(STATUS \"Installing: \${list}\")
    file(WRITE \"\${list}\" \"\${text}\")
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${list}\")")
endfunction()
