# Shared build helpers: warnings, tests.

function(veltora_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# Writes a generated file only when its content changes, so that re-configuring leaves it (and
# whatever is built from it) untouched.
function(veltora_write_if_changed path content)
  if(EXISTS ${path})
    file(READ ${path} previous)
    if(previous STREQUAL content)
      return()
    endif()
  endif()
  file(WRITE ${path} "${content}")
endfunction()

# Qt Test without the two folder names it adds to every compile line (QT_TESTCASE_BUILDDIR and
# QT_TESTCASE_SOURCEDIR, only read by QFINDTESTDATA, which no test uses: data files are found
# through VELTORA_SOURCE_DIR). With them, no test object could be shared between checkouts.
add_library(veltora_qt_test INTERFACE)
target_link_libraries(veltora_qt_test INTERFACE $<LINK_ONLY:Qt6::Test> Qt6::Core)
target_include_directories(veltora_qt_test SYSTEM INTERFACE $<TARGET_PROPERTY:Qt6::Test,INTERFACE_INCLUDE_DIRECTORIES>)
target_compile_definitions(veltora_qt_test INTERFACE QT_TESTLIB_LIB)

# moc and rcc through small wrappers (cmake/moc.sh.in, cmake/rcc.sh.in): every moc step skips the
# compiler's own include folders, every embedded resource gets a fixed date.
function(veltora_wrap_qt_tools)
  set(dropped "")
  foreach(folder ${CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES})
    list(APPEND dropped "\"-I${folder}\"")
  endforeach()
  list(JOIN dropped "|" dropped)
  if(NOT dropped)
    set(dropped "\"\"")
  endif()
  foreach(tool moc rcc)
    get_target_property(real Qt6::${tool} LOCATION)
    set(wrapper ${CMAKE_BINARY_DIR}/qt_tools/${tool})
    configure_file(${PROJECT_SOURCE_DIR}/cmake/${tool}.sh.in ${wrapper} @ONLY
                   FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE)
    get_target_property(configurations Qt6::${tool} IMPORTED_CONFIGURATIONS)
    set_target_properties(Qt6::${tool} PROPERTIES IMPORTED_LOCATION ${wrapper})
    foreach(configuration ${configurations} NONE)
      set_target_properties(Qt6::${tool} PROPERTIES IMPORTED_LOCATION_${configuration} ${wrapper})
    endforeach()
  endforeach()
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
  set_target_properties(veltora_pch PROPERTIES POSITION_INDEPENDENT_CODE ON AUTOMOC OFF)
  # With ccache, every object that uses the header would read all of it to hash it (about 1 s
  # each): the header's compile writes a checksum beside it, which ccache hashes instead.
  if(CMAKE_CXX_COMPILER_LAUNCHER)
    set_target_properties(veltora_pch PROPERTIES
      CXX_COMPILER_LAUNCHER "${PROJECT_SOURCE_DIR}/cmake/pch_sum.sh;${CMAKE_CXX_COMPILER_LAUNCHER}")
  endif()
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
    file(REMOVE ${CMAKE_BINARY_DIR}/CMakeFiles/veltora_pch.dir/cmake_pch.hxx.gch
                ${CMAKE_BINARY_DIR}/CMakeFiles/veltora_pch.dir/cmake_pch.hxx.gch.sum)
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

# Compiles a target's sources in batches (one compiler run per VELTORA_UNITY_BATCH_SIZE files):
# the headers they share are read once per batch. The batch files name the sources relative to
# the checkout (CMake's own unity build writes absolute paths), so that their objects are shared
# by every checkout through ccache. A file that cannot share a batch (a name that clashes with a
# neighbour's) is marked SKIP_UNITY_BUILD_INCLUSION in its folder's CMakeLists.txt; files with
# their own compile definitions or options are compiled alone too. The batches are made when the
# folder's CMakeLists.txt has been read, so sources and marks added after the target count.
function(veltora_use_unity target)
  if(VELTORA_UNITY)
    # Deferred arguments are read when the call runs: the target's name is written in now.
    cmake_language(EVAL CODE "cmake_language(DEFER CALL veltora_make_unity_batches [[${target}]])")
  endif()
endfunction()

function(veltora_make_unity_batches target)
  get_target_property(sources ${target} SOURCES)
  set(batched "")
  foreach(source ${sources})
    get_filename_component(path ${source} ABSOLUTE)
    if(NOT path MATCHES "\\.cpp$")
      continue()
    endif()
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${path})
    if(relative MATCHES "^\\.\\.")
      continue()
    endif()
    set(alone FALSE)
    foreach(property SKIP_UNITY_BUILD_INCLUSION HEADER_FILE_ONLY COMPILE_DEFINITIONS COMPILE_OPTIONS
                     COMPILE_FLAGS INCLUDE_DIRECTORIES)
      get_source_file_property(value ${path} ${property})
      if(value)
        set(alone TRUE)
      endif()
    endforeach()
    if(NOT alone)
      list(APPEND batched ${relative})
    endif()
  endforeach()
  list(LENGTH batched count)
  if(count LESS 2)
    return()
  endif()
  set(index 0)
  set(content "")
  set(in_batch 0)
  set(batch_files "")
  foreach(relative ${batched})
    string(APPEND content "#include \"${relative}\"\n")
    set_source_files_properties(${PROJECT_SOURCE_DIR}/${relative} PROPERTIES HEADER_FILE_ONLY ON)
    math(EXPR in_batch "${in_batch} + 1")
    if(in_batch EQUAL VELTORA_UNITY_BATCH_SIZE)
      set(file ${CMAKE_CURRENT_BINARY_DIR}/${target}_batches/batch_${index}.cpp)
      veltora_write_if_changed(${file} "// Generated: sources of ${target} compiled together.\n${content}")
      list(APPEND batch_files ${file})
      math(EXPR index "${index} + 1")
      set(content "")
      set(in_batch 0)
    endif()
  endforeach()
  if(in_batch GREATER 0)
    set(file ${CMAKE_CURRENT_BINARY_DIR}/${target}_batches/batch_${index}.cpp)
    veltora_write_if_changed(${file} "// Generated: sources of ${target} compiled together.\n${content}")
    list(APPEND batch_files ${file})
  endif()
  set_source_files_properties(${batch_files} PROPERTIES SKIP_AUTOGEN ON)
  target_sources(${target} PRIVATE ${batch_files})
endfunction()

# A file added to a globbed folder re-configures the build but changed no file the moc step
# depends on, so its moc output was never made ("x.moc: No such file"). The target's file list is
# written (only when it changes) and read back through configure_file, which makes it one of the
# folder's build files, and those are inputs of the moc step.
function(veltora_moc_follows_sources target)
  get_target_property(sources ${target} SOURCES)
  set(list ${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${target}.sources)
  veltora_write_if_changed(${list} "${sources}")
  configure_file(${list} ${list}.read COPYONLY)
endfunction()

# veltora_add_library(NAME SOURCES ... LIBS ... [NO_MOC])
# A static library rooted at the repository so includes read "client/core/x.h". NO_MOC: none of
# its classes has a meta-object (no Q_OBJECT, Q_GADGET or Q_NAMESPACE), so the moc step and its
# compile are skipped; a class that needs one links with "undefined reference to vtable" until
# NO_MOC goes.
function(veltora_add_library name)
  cmake_parse_arguments(ARG "NO_MOC" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  if(ARG_NO_MOC)
    set_target_properties(${name} PROPERTIES AUTOMOC OFF)
  else()
    veltora_moc_follows_sources(${name})
    # Each class's meta-object code is included at the end of its own source (#include
    # "moc_x.cpp"), so it is compiled in that source's batch, where its header is already read.
    # What moc leaves for the target's own file is then empty and needs no precompiled headers (a
    # class whose source lacks the line still links: its code lands there, compiled more slowly).
    set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/mocs_compilation.cpp
                                PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  veltora_warnings(${name})
  veltora_use_pch(${name})
  veltora_use_unity(${name})
endfunction()

# veltora_add_test(NAME SOURCES ... LIBS ... [LABELS ...] [TIMEOUT s])
# One QtTest executable registered with CTest, run without a display.
function(veltora_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  veltora_moc_follows_sources(${name})
  target_link_libraries(${name} PRIVATE veltora_qt_test ${ARG_LIBS})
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
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VELTORA_SERVICE_BIN=${CMAKE_BINARY_DIR}/bin/veltora-service;VELTORA_BUILD_DIR=${CMAKE_BINARY_DIR};VELTORA_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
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
    # Compiled through the generated entry files below; kept in the target so that its "*.moc"
    # include is generated.
    set_source_files_properties(${t} PROPERTIES HEADER_FILE_ONLY ON)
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
  set_source_files_properties(${dispatcher} PROPERTIES SKIP_AUTOGEN ON)
  add_executable(${program} ${tests} ${dispatcher})
  veltora_moc_follows_sources(${program})
  set_target_properties(${program} PROPERTIES VELTORA_TEST_FILES "${tests}")
  target_link_libraries(${program} PRIVATE veltora_qt_test ${ARG_LIBS})
  target_include_directories(${program} PRIVATE ${PROJECT_SOURCE_DIR})
  set_target_properties(${program} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  veltora_warnings(${program})
  veltora_use_pch(${program})
  cmake_language(EVAL CODE "cmake_language(DEFER CALL veltora_make_test_entries [[${program}]])")
endfunction()

# Each test file's main() (from QTEST_MAIN) becomes an entry point of the folder's program. The
# renaming lives in generated files that include the tests, rather than in a -D on the command
# line: the shared precompiled headers are then accepted, the compile line is the same in every
# checkout, and (with VELTORA_UNITY) several tests share one compiler run. A test marked
# SKIP_UNITY_BUILD_INCLUSION in its folder's CMakeLists.txt gets an entry file of its own.
function(veltora_make_test_entries program)
  get_target_property(tests ${program} VELTORA_TEST_FILES)
  set(size 1)
  if(VELTORA_UNITY)
    set(size ${VELTORA_UNITY_TEST_BATCH_SIZE})
  endif()
  set(batched "")
  set(alone "")
  foreach(t ${tests})
    get_source_file_property(skip ${t} SKIP_UNITY_BUILD_INCLUSION)
    if(skip)
      list(APPEND alone ${t})
    else()
      list(APPEND batched ${t})
    endif()
  endforeach()
  set(last "")
  if(batched)
    list(GET batched -1 last)
  endif()
  set(entries "")
  set(content "")
  set(in_batch 0)
  set(index 0)
  foreach(t ${batched} ${alone})
    get_filename_component(base ${t} NAME_WE)
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${t})
    string(APPEND content "#undef main\n#define main veltora_test_entry_${base}\n#include \"${relative}\"\n")
    math(EXPR in_batch "${in_batch} + 1")
    if(in_batch EQUAL size OR t STREQUAL last OR t IN_LIST alone)
      set(file ${CMAKE_CURRENT_BINARY_DIR}/${program}_entries/entries_${index}.cpp)
      veltora_write_if_changed(${file} "// Generated: test mains renamed into entries of ${program}.\n${content}")
      list(APPEND entries ${file})
      math(EXPR index "${index} + 1")
      set(content "")
      set(in_batch 0)
    endif()
  endforeach()
  set_source_files_properties(${entries} PROPERTIES SKIP_AUTOGEN ON)
  target_sources(${program} PRIVATE ${entries})
endfunction()
