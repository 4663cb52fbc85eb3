# The layers of the source tree, checked from the include lines (cmake -P, run by CTest):
#
#   src/<subsystem>/        operations: no window header (nothing from any ui/ folder or widgets/)
#   src/widgets/            the pieces every subsystem's windows share: no subsystem's ui/
#   src/<subsystem>/ui/     one subsystem's windows: its own ui/, widgets/, the import and
#                           export commands of exchange/ui, and of the main window only
#                           app/ui/TfrmMain.h, through whose actions it registers its windows
#                           and opens another subsystem's
#   src/app/ui/             the main window, which puts the subsystems' windows together
#   src/exchange/ui/        the spreadsheet commands, hooked into the windows they serve
#
# Usage: cmake -DSOURCE_DIR=<src folder> -P IncludeLayers.cmake
# Prints every include line that breaks a rule and fails when there is one.

if(NOT SOURCE_DIR OR NOT IS_DIRECTORY "${SOURCE_DIR}")
  message(FATAL_ERROR "IncludeLayers: SOURCE_DIR is not a folder: '${SOURCE_DIR}'")
endif()

# Every folder of src but widgets/ is a subsystem (db, app, org, ..., setup, web).
file(GLOB children LIST_DIRECTORIES true "${SOURCE_DIR}/*")
set(subsystems)
foreach(child IN LISTS children)
  get_filename_component(name "${child}" NAME)
  if(IS_DIRECTORY "${child}" AND NOT name STREQUAL "widgets")
    list(APPEND subsystems "${name}")
  endif()
endforeach()
set(breaks 0)
set(checked 0)

# Sets `out` to the quoted include paths of `file`.
function(quoted_includes file out)
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
  set(paths)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" path "${line}")
    list(APPEND paths "${path}")
  endforeach()
  set(${out} "${paths}" PARENT_SCOPE)
endfunction()

macro(report file path why)
  file(RELATIVE_PATH rel "${SOURCE_DIR}" "${file}")
  message("${rel}: #include \"${path}\": ${why}")
  math(EXPR breaks "${breaks} + 1")
endmacro()

# Shared widgets stand below every subsystem's windows.
file(GLOB widget_files "${SOURCE_DIR}/widgets/*.h" "${SOURCE_DIR}/widgets/*.cpp")
foreach(file IN LISTS widget_files)
  math(EXPR checked "${checked} + 1")
  quoted_includes("${file}" paths)
  foreach(path IN LISTS paths)
    if(path MATCHES "^[a-z]+/ui/")
      report("${file}" "${path}" "a shared widget includes a subsystem's window")
    endif()
  endforeach()
endforeach()

foreach(sub IN LISTS subsystems)
  # Operations include no window header.
  file(GLOB core_files "${SOURCE_DIR}/${sub}/*.h" "${SOURCE_DIR}/${sub}/*.cpp")
  foreach(file IN LISTS core_files)
    math(EXPR checked "${checked} + 1")
    quoted_includes("${file}" paths)
    foreach(path IN LISTS paths)
      if(path MATCHES "^[a-z]+/ui/" OR path MATCHES "^widgets/")
        report("${file}" "${path}" "an operation includes a window header")
      endif()
    endforeach()
  endforeach()

  # A subsystem's windows include no other subsystem's windows.
  if(sub STREQUAL "app" OR sub STREQUAL "exchange")
    continue()
  endif()
  file(GLOB ui_files "${SOURCE_DIR}/${sub}/ui/*.h" "${SOURCE_DIR}/${sub}/ui/*.cpp")
  foreach(file IN LISTS ui_files)
    math(EXPR checked "${checked} + 1")
    quoted_includes("${file}" paths)
    foreach(path IN LISTS paths)
      if(NOT path MATCHES "^([a-z]+)/ui/")
        continue()
      endif()
      set(other "${CMAKE_MATCH_1}")
      if(other STREQUAL sub OR other STREQUAL "exchange" OR path STREQUAL "app/ui/TfrmMain.h")
        continue()
      endif()
      report("${file}" "${path}" "${sub}/ui includes ${other}/ui (shared pieces belong in widgets/; another subsystem's window opens through the main window's actions)")
    endforeach()
  endforeach()
endforeach()

if(checked EQUAL 0)
  message(FATAL_ERROR "IncludeLayers: no source file found under ${SOURCE_DIR}")
endif()
if(breaks GREATER 0)
  message(FATAL_ERROR "IncludeLayers: ${breaks} include line(s) break the layers (${checked} files read)")
endif()
message(STATUS "IncludeLayers: ${checked} files read, the layers hold")
