# Shared build helpers: warnings, tests.

function(veltora_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# The Qt headers that most files include, compiled once (target veltora_pch) for the whole build.
set(VELTORA_PCH_HEADERS
  <QtCore/QByteArray> <QtCore/QDateTime> <QtCore/QDir> <QtCore/QHash> <QtCore/QJsonArray>
  <QtCore/QJsonDocument> <QtCore/QJsonObject> <QtCore/QJsonValue> <QtCore/QList> <QtCore/QObject>
  <QtCore/QPointer> <QtCore/QRegularExpression> <QtCore/QString> <QtCore/QStringList> <QtCore/QTimer>
  <QtCore/QUrl> <QtCore/QVariant> <QtGui/QPainter> <QtWidgets/QFrame> <QtWidgets/QHBoxLayout>
  <QtWidgets/QLabel> <QtWidgets/QLineEdit> <QtWidgets/QPushButton> <QtWidgets/QVBoxLayout>
  <QtWidgets/QWidget>)

function(veltora_add_pch)
  if(NOT VELTORA_PCH)
    return()
  endif()
  add_library(veltora_pch STATIC ${PROJECT_SOURCE_DIR}/cmake/pch_stub.cpp)
  # Built with Qt Core's definitions only: a header precompiled with more module macros
  # (QT_GUI_LIB…) is refused by the compiler in targets that lack them.
  target_link_libraries(veltora_pch PRIVATE Qt6::Core)
  set_target_properties(veltora_pch PROPERTIES POSITION_INDEPENDENT_CODE ON)
  veltora_warnings(veltora_pch)
  # Named by <…> rather than through a header of the checkout: the generated header then names no
  # folder, every checkout compiles the same precompiled header (ccache hands out one copy), and
  # since ccache keys each object on that header's hash, objects are shared between checkouts.
  target_precompile_headers(veltora_pch PRIVATE ${VELTORA_PCH_HEADERS})
  # When the list changes, the old precompiled header goes now: compiled while the old one lies
  # beside it, the new one would be keyed on the old one's hash and shared with no other folder.
  set(stamp ${CMAKE_BINARY_DIR}/CMakeFiles/veltora_pch.headers)
  set(previous "")
  if(EXISTS ${stamp})
    file(READ ${stamp} previous)
  endif()
  if(NOT previous STREQUAL "${VELTORA_PCH_HEADERS}")
    file(REMOVE ${CMAKE_BINARY_DIR}/CMakeFiles/veltora_pch.dir/cmake_pch.hxx.gch)
    file(WRITE ${stamp} "${VELTORA_PCH_HEADERS}")
  endif()
endfunction()

# Lets a target reuse the shared precompiled Qt headers.
function(veltora_use_pch target)
  if(VELTORA_PCH AND TARGET veltora_pch)
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    target_precompile_headers(${target} REUSE_FROM veltora_pch)
  endif()
endfunction()

# veltora_add_library(NAME SOURCES ... LIBS ...)
# A static library rooted at the repository so includes read "client/core/x.h".
function(veltora_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  veltora_warnings(${name})
  veltora_use_pch(${name})
endfunction()

# veltora_add_test(NAME SOURCES ... LIBS ... [LABELS ...] [TIMEOUT s])
# One QtTest executable registered with CTest, run without a display.
function(veltora_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  veltora_warnings(${name})
  veltora_use_pch(${name})
  veltora_register_test(${name} ${name} LABELS ${ARG_LABELS} TIMEOUT ${ARG_TIMEOUT})
endfunction()

# veltora_register_test(TEST_NAME PROGRAM [ARGS ...] [LABELS ...] [TIMEOUT s])
function(veltora_register_test test program)
  cmake_parse_arguments(ARG "" "TIMEOUT" "ARGS;LABELS" ${ARGN})
  add_test(NAME ${test} COMMAND ${program} ${ARG_ARGS})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set_tests_properties(${test} PROPERTIES
    TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VELTORA_SERVICE_BIN=${CMAKE_BINARY_DIR}/bin/veltora-service;VELTORA_BUILD_DIR=${CMAKE_BINARY_DIR}")
  if(ARG_LABELS)
    set_tests_properties(${test} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
endfunction()

# Adds every direct subfolder that has a CMakeLists.txt, so each area owns its own build file.
function(veltora_add_subfolders)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# A library made of every .cpp directly in the current folder (and the listed extra folders),
# so that people adding files to an area never edit the same build file.
# veltora_add_glob_library(NAME [DIRS sub ...] LIBS ...)
function(veltora_add_glob_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;LIBS;EXCLUDE" ${ARGN})
  set(patterns ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(d ${ARG_DIRS})
    list(APPEND patterns ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.h)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${patterns})
  foreach(ex ${ARG_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "${ex}")
  endforeach()
  veltora_add_library(${name} SOURCES ${sources} LIBS ${ARG_LIBS})
endfunction()

# One test program per folder, made of every test_*.cpp in it: each file's test class is
# registered with CTest under its own name (<folder>_<file>) and run alone by naming it
# (`<folder>_tests TestClass`; without a name the program runs them all in turn).
# <folder>_<file> is also a build target that builds the folder's program.
# veltora_add_folder_tests(LIBS ... [LABELS ...] [TIMEOUT s])
function(veltora_add_folder_tests)
  cmake_parse_arguments(ARG "" "TIMEOUT" "LIBS;LABELS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/test_*.cpp)
  if(NOT tests)
    return()
  endif()
  list(SORT tests)
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set(program ${folder}_tests)
  set(declarations "")
  set(table "")
  foreach(t ${tests})
    get_filename_component(base ${t} NAME_WE)
    file(STRINGS ${t} entry REGEX "^QTEST_[A-Z_]*MAIN\\(")
    string(REGEX REPLACE ".*\\(([A-Za-z0-9_]+)\\).*" "\\1" class "${entry}")
    if(NOT class)
      message(FATAL_ERROR "${t}: no QTEST_MAIN line names its test class")
    endif()
    # The file's own main() (from QTEST_MAIN) becomes an entry point of the shared program.
    set_source_files_properties(${t} PROPERTIES COMPILE_DEFINITIONS "main=veltora_test_entry_${base}")
    string(APPEND declarations "int veltora_test_entry_${base}(int, char **);\n")
    string(APPEND table "    {\"${class}\", \"${base}\", veltora_test_entry_${base}},\n")
    veltora_register_test(${folder}_${base} ${program} ARGS ${class}
                          LABELS ${folder} ${ARG_LABELS} TIMEOUT ${ARG_TIMEOUT})
    add_custom_target(${folder}_${base})
    add_dependencies(${folder}_${base} ${program})
  endforeach()
  set(VELTORA_TEST_DECLARATIONS "${declarations}")
  set(VELTORA_TEST_TABLE "${table}")
  set(dispatcher ${CMAKE_CURRENT_BINARY_DIR}/${program}_main.cpp)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/test_main.cpp.in ${dispatcher} @ONLY)
  add_executable(${program} ${tests} ${dispatcher})
  target_link_libraries(${program} PRIVATE Qt6::Test ${ARG_LIBS})
  target_include_directories(${program} PRIVATE ${PROJECT_SOURCE_DIR})
  set_target_properties(${program} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  veltora_warnings(${program})
  # No shared precompiled headers here: the compiler refuses them where `main` is redefined.
endfunction()
