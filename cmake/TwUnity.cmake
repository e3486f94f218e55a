# Unity batches: every target compiles its C++ sources in batches of
# TW_UNITY_BATCH files, one compiler run a batch, so the standard and outside
# headers are parsed once a batch instead of once a file.
#
# The batch files are written here rather than by CMake's UNITY_BUILD, which
# includes each source by its absolute path: a batch would then differ
# between two clones of the tree and never hit the shared compiler cache from
# another folder. Ours include by a path relative to the batch, so a clone
# anywhere compiles the same text.
#
# Batches are cut in source order, so adding a file shifts the later batches
# of its target. Files of one batch share one translation unit: helpers in
# anonymous namespaces need distinct names across a target's files.

# Every target defined in <dir> and the folders below it.
function(tw_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    tw_targets_below(${sub} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(tw_unity_target target)
  get_target_property(type ${target} TYPE)
  if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(binary_dir ${target} BINARY_DIR)
  set(members "")
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.(cpp|cc|cxx)$" OR source MATCHES "\\$<")
      continue()
    endif()
    if(NOT IS_ABSOLUTE ${source})
      set(source ${source_dir}/${source})
    endif()
    get_source_file_property(generated ${source} TARGET_DIRECTORY ${target} GENERATED)
    if(generated OR NOT EXISTS ${source})
      continue()
    endif()
    list(APPEND members ${source})
  endforeach()
  if(NOT members)
    return()
  endif()

  set(batch_dir ${binary_dir}/tw_unity)
  set(batches "")
  set(text "")
  set(count 0)
  list(LENGTH members total)
  foreach(source IN LISTS members)
    file(RELATIVE_PATH relative ${batch_dir} ${source})
    string(APPEND text "#include \"${relative}\"\n")
    math(EXPR count "${count} + 1")
    math(EXPR in_batch "${count} % ${TW_UNITY_BATCH}")
    if(in_batch EQUAL 0 OR count EQUAL total)
      list(LENGTH batches index)
      set(batch ${batch_dir}/${target}_${index}.cpp)
      # Rewritten only when its text changes, so an unchanged batch keeps its
      # time stamp and is not recompiled after a reconfigure.
      file(WRITE ${batch}.new "${text}")
      file(COPY_FILE ${batch}.new ${batch} ONLY_IF_DIFFERENT)
      file(REMOVE ${batch}.new)
      list(APPEND batches ${batch})
      set(text "")
    endif()
  endforeach()
  target_sources(${target} PRIVATE ${batches})
  set_source_files_properties(${members} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
endfunction()

function(tw_unity_all)
  tw_targets_below(${CMAKE_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    tw_unity_target(${target})
  endforeach()
endfunction()
