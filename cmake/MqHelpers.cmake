# Build helpers shared by every folder: libraries, tests, fuzz targets and benchmarks.

# Precompiled Qt headers by module; each target gets the set for the highest module it uses.
set(MQ_PCH_Core <QtCore/QString> <QtCore/QStringList> <QtCore/QList> <QtCore/QByteArray>
    <QtCore/QHash> <QtCore/QVariant> <QtCore/QObject> <vector> <memory> <functional>)
set(MQ_PCH_Gui ${MQ_PCH_Core} <QtGui/QColor> <QtGui/QFont> <QtGui/QPainter> <QtGui/QImage>)
set(MQ_PCH_Widgets ${MQ_PCH_Gui} <QtWidgets/QWidget> <QtWidgets/QDialog>)

# clang instantiates the header's templates once, in the header, rather than in every source
# that uses them: nearly half of a test source's compile time. Passed to the compiler proper, which
# ignores it outside the header's own compile.
function(mq_pch_instantiate owner)
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        target_compile_options(${owner} PRIVATE "SHELL:-Xclang -fpch-instantiate-templates")
    endif()
endfunction()

# One precompiled header per Qt module, shared by every library that names it: a header weighs
# 130-200 MB, so one per target would fill the disk. Reuse is sound because all libraries are
# compiled with the same flags, and the extra -D macros they add are not used by these headers.
function(mq_pch_owner module)
    set(owner mq_pch_${module})
    if(TARGET ${owner})
        return()
    endif()
    set(source ${PROJECT_BINARY_DIR}/pch/${module}.cpp)
    if(NOT EXISTS ${source})
        file(WRITE ${source} "// Owner of the shared precompiled header.\n")
    endif()
    add_library(${owner} STATIC ${source})
    target_link_libraries(${owner} PRIVATE Qt6::${module})
    target_precompile_headers(${owner} PRIVATE ${MQ_PCH_${module}})
    mq_pch_instantiate(${owner})
    set_target_properties(${owner} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()

# mq_reuse_pch(target pch depends): the target reuses the shared precompiled header of module pch,
# or when none is named, Widgets for a target that links widgets and Core otherwise.
function(mq_reuse_pch target pch depends)
    if(NOT pch)
        set(pch Core)
        if(depends MATCHES "(mq_test_widgetsapp|Qt6::Widgets)")
            set(pch Widgets)
        endif()
    endif()
    mq_pch_owner(${pch})
    target_precompile_headers(${target} REUSE_FROM mq_pch_${pch})
endfunction()

# mq_stage_headers(name): the library's public include folder. Its headers (those of its folder and
# of sub-folders that are not targets of their own or tests) are linked into
# build/include/<name>/<path from the source root>, so "#include <core/memmanager.h>" keeps working,
# while a library sees only its own headers and those of what it links: a wrong include fails to
# compile. Re-staged at every configure; a new or removed header re-runs the configure.
function(mq_stage_headers name)
    set(stage ${PROJECT_BINARY_DIR}/include/${name})
    file(REMOVE_RECURSE ${stage})
    file(RELATIVE_PATH here ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
         ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    foreach(header ${headers})
        get_filename_component(dir ${header} DIRECTORY)
        set(own TRUE)
        while(dir)
            get_filename_component(leaf ${dir} NAME)
            if(leaf STREQUAL "tests" OR EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
                set(own FALSE)
                break()
            endif()
            get_filename_component(dir ${dir} DIRECTORY)
        endwhile()
        if(own)
            get_filename_component(target_dir ${stage}/${here}/${header} DIRECTORY)
            file(MAKE_DIRECTORY ${target_dir})
            file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${header} ${stage}/${here}/${header}
                 SYMBOLIC)
            list(APPEND public ${here}/${header})
        endif()
    endforeach()
    target_include_directories(${name} PUBLIC ${stage})
    set_target_properties(${name} PROPERTIES MQ_PUBLIC_HEADERS "${public}")
endfunction()

# mq_check_headers(name pch depends): with MQ_CHECK_HEADERS, each public header of the library is
# compiled alone in a unit of its own (no unity batching), with the library's include path, so a
# header that leans on what its users included first fails the build. With MQ_CHECK_HEADERS_PCH
# (the ci preset) the units reuse the library's precompiled Qt header, which makes each a fraction
# of a second, but a header may then lean on the Qt headers in it (QString, QObject, QWidget and
# what they include); without it (the headers preset, scripts/check-headers.sh) each unit reads
# Qt's headers itself, several times slower, and nothing is hidden. Compiled, never linked; the
# target mq_headercheck builds every unit.
function(mq_check_headers name pch depends)
    get_target_property(headers ${name} MQ_PUBLIC_HEADERS)
    if(NOT MQ_CHECK_HEADERS OR NOT headers)
        return()
    endif()
    set(units)
    foreach(header ${headers})
        set(unit ${PROJECT_BINARY_DIR}/headercheck/${header}.cpp)
        file(CONFIGURE OUTPUT ${unit} CONTENT "#include <${header}>\n")
        list(APPEND units ${unit})
    endforeach()
    add_library(${name}_headercheck OBJECT ${units})
    set_target_properties(${name}_headercheck PROPERTIES UNITY_BUILD OFF AUTOMOC OFF AUTOUIC OFF
                                                         AUTORCC OFF POSITION_INDEPENDENT_CODE ON)
    if(MQ_CHECK_HEADERS_PCH)
        target_link_libraries(${name}_headercheck PRIVATE ${name})
        mq_reuse_pch(${name}_headercheck "${pch}" "${depends}")
    else()
        # The library's include path and definitions only: linking it would build it first.
        target_include_directories(${name}_headercheck PRIVATE
                                   $<TARGET_PROPERTY:${name},INCLUDE_DIRECTORIES>)
        target_compile_definitions(${name}_headercheck PRIVATE
                                   $<TARGET_PROPERTY:${name},COMPILE_DEFINITIONS>)
    endif()
    if(NOT TARGET mq_headercheck)
        add_custom_target(mq_headercheck)
    endif()
    add_dependencies(mq_headercheck ${name}_headercheck)
endfunction()

# mq_late_library(target forwards var module): the C library of pkg-config module `module` is
# loaded when target first uses it (core/latelibrary.h), not linked. target gets its headers only;
# the forwards file, one of target's sources, is compiled on its own with its definitions hidden
# and with MQ_LATE_SONAME, the name the linker would have recorded for the library.
# PkgConfig::<var> links the real library, for tests that call it themselves.
function(mq_late_library target forwards var module)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(${var} REQUIRED IMPORTED_TARGET ${module})
    list(GET ${var}_LIBRARIES 0 library)
    find_library(${var}_FILE NAMES ${library} HINTS ${${var}_LIBRARY_DIRS} REQUIRED)
    execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${${var}_FILE} OUTPUT_VARIABLE headers)
    if(NOT headers MATCHES "SONAME +([^ \n]+)")
        message(FATAL_ERROR "No SONAME in ${${var}_FILE}")
    endif()
    target_include_directories(${target} SYSTEM PUBLIC ${${var}_INCLUDE_DIRS})
    set_source_files_properties(${forwards} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON
        SKIP_PRECOMPILE_HEADERS ON
        COMPILE_OPTIONS -fvisibility=hidden COMPILE_DEFINITIONS MQ_LATE_SONAME="${CMAKE_MATCH_1}")
endfunction()

# mq_add_library(name SOURCES ... [DEPENDS ...] [PCH Core|Gui|Widgets])
function(mq_add_library name)
    cmake_parse_arguments(A "" "PCH" "SOURCES;DEPENDS" ${ARGN})
    if(MQ_SHARED_LIBS)
        add_library(${name} SHARED ${A_SOURCES})
    else()
        add_library(${name} STATIC ${A_SOURCES})
    endif()
    # A library links only libraries added before it (folders go in dependency order), so two
    # folders that need each other cannot be written: the second link fails here.
    foreach(dep ${A_DEPENDS})
        if(dep MATCHES "^(platform|core|editing|formats|media|app|setup)(_|$)" AND NOT TARGET ${dep})
            message(FATAL_ERROR "${name} links ${dep}, which is not added yet: add its folder "
                                "earlier (mq_add_subdirectories ORDER), or move what both need down")
        endif()
    endforeach()
    target_link_libraries(${name} PUBLIC ${A_DEPENDS})
    # One translation unit per few sources: the headers are parsed once for all of them.
    set_target_properties(${name} PROPERTIES UNITY_BUILD ${MQ_UNITY_BUILD} UNITY_BUILD_BATCH_SIZE 8)
    mq_stage_headers(${name})
    mq_reuse_pch(${name} "${A_PCH}" "${A_DEPENDS}")
    mq_check_headers(${name} "${A_PCH}" "${A_DEPENDS}")
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()

# With clang, tests share one precompiled header of their own: GoogleTest, GoogleMock and the Qt
# modules they use, which is most of what a test source parses. Test code is then compiled without
# optimisation: it is run once and compiles several times faster; the code under test keeps the
# build's flags. gcc uses a header only when every macro and the optimisation match, so there
# tests take the libraries' header of their Qt module and the build's flags.
set(MQ_PCH_Test <gtest/gtest.h> <gmock/gmock.h> ${MQ_PCH_Widgets} <QtCore/QDir> <QtCore/QFile>
    <QtCore/QTemporaryDir> <QtCore/QCoreApplication> <QtWidgets/QApplication> <map> <set>
    <string> <algorithm> <chrono> <thread>)
set(MQ_TEST_COMPILE_OPTIONS -O0)

# mq_test_compile(target pch depends): a test source's header and flags, as above.
function(mq_test_compile target pch depends)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        mq_reuse_pch(${target} "${pch}" "${depends}")
        return()
    endif()
    mq_test_pch_owner()
    target_precompile_headers(${target} REUSE_FROM mq_pch_Test)
    target_compile_options(${target} PRIVATE ${MQ_TEST_COMPILE_OPTIONS})
endfunction()

function(mq_test_pch_owner)
    if(TARGET mq_pch_Test)
        return()
    endif()
    set(source ${PROJECT_BINARY_DIR}/pch/Test.cpp)
    if(NOT EXISTS ${source})
        file(WRITE ${source} "// Owner of the tests' shared precompiled header.\n")
    endif()
    add_library(mq_pch_Test STATIC ${source})
    target_link_libraries(mq_pch_Test PRIVATE Qt6::Widgets GTest::gtest GTest::gmock)
    target_compile_options(mq_pch_Test PRIVATE ${MQ_TEST_COMPILE_OPTIONS})
    target_precompile_headers(mq_pch_Test PRIVATE ${MQ_PCH_Test})
    mq_pch_instantiate(mq_pch_Test)
    set_target_properties(mq_pch_Test PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()

# mq_add_test(name SOURCES ... DEPENDS ... [SHARDS n])
# One GoogleTest executable, run headless. With MQ_TESTS_PER_CASE each case is a ctest test of its
# own (ctest -R picks cases); otherwise ctest runs the executable whole, split into SHARDS processes
# when it runs long: a process that loads the video libraries costs half a second to start, which
# over every case of the suite is most of a run on few cores.
function(mq_add_test name)
    if(NOT MQ_BUILD_TESTS)
        return()
    endif()
    cmake_parse_arguments(A "" "PCH;SHARDS" "SOURCES;DEPENDS" ${ARGN})
    add_executable(${name} ${A_SOURCES})
    mq_test_compile(${name} "${A_PCH}" "${A_DEPENDS}")
    target_link_libraries(${name} PRIVATE ${A_DEPENDS} GTest::gtest GTest::gmock GTest::gtest_main)
    # Tests may use other tests' fixtures by their path from the source root.
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_compile_definitions(${name} PRIVATE MQ_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    # Disabled cases are tools run by hand (corpus writers); ctest leaves them out entirely.
    if(MQ_TESTS_PER_CASE)
        gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST TEST_FILTER "-*DISABLED_*"
            PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
        return()
    endif()
    if(NOT A_SHARDS)
        set(A_SHARDS 1)
    endif()
    math(EXPR last "${A_SHARDS} - 1")
    foreach(shard RANGE ${last})
        set(test ${name})
        if(A_SHARDS GREATER 1)
            set(test ${name}.${shard})
        endif()
        add_test(NAME ${test} COMMAND ${name} --gtest_brief=1)
        set_tests_properties(${test} PROPERTIES ENVIRONMENT
            "QT_QPA_PLATFORM=offscreen;GTEST_TOTAL_SHARDS=${A_SHARDS};GTEST_SHARD_INDEX=${shard}")
    endforeach()
endfunction()

# mq_add_test_program(name [SHOTS] SOURCES ... DEPENDS ...): a program beside the tests, compiled
# like them: a child that a test starts, or with SHOTS one that saves windows as pictures for a
# developer to look at, built only with MQ_BUILD_SHOTS (ctest never runs those).
function(mq_add_test_program name)
    cmake_parse_arguments(A "SHOTS" "" "SOURCES;DEPENDS" ${ARGN})
    if(NOT MQ_BUILD_TESTS OR (A_SHOTS AND NOT MQ_BUILD_SHOTS))
        return()
    endif()
    add_executable(${name} ${A_SOURCES})
    mq_test_compile(${name} "" "${A_DEPENDS}")
    target_link_libraries(${name} PRIVATE ${A_DEPENDS})
endfunction()

# mq_add_fuzzer(name SOURCES ... DEPENDS ... CORPUS dir)
# With MQ_FUZZ a libFuzzer binary; otherwise a replay binary that ctest runs over the seed corpus.
function(mq_add_fuzzer name)
    cmake_parse_arguments(A "" "CORPUS" "SOURCES;DEPENDS" ${ARGN})
    if(MQ_FUZZ)
        add_executable(${name} ${A_SOURCES})
        target_link_libraries(${name} PRIVATE ${A_DEPENDS})
        target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    elseif(MQ_BUILD_TESTS)
        # The replay runs the seed corpus once, like a test, and is compiled like one.
        mq_add_test_program(${name} SOURCES ${A_SOURCES} ${PROJECT_SOURCE_DIR}/tests/fuzz/replay_main.cpp
            DEPENDS ${A_DEPENDS})
        add_test(NAME ${name}.replay COMMAND ${name} ${A_CORPUS})
        set_tests_properties(${name}.replay PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    endif()
endfunction()

# mq_add_module(name OUTPUT file-name SOURCES ... QT component...): one of the program's own
# modules (platform/modules), loaded when first used. It links the named Qt components alone, none
# of the project's libraries, so it serves a program whose libraries are linked in as well as one
# that loads them shared. It goes next to the editor (build/<preset>/app), where modules are sought.
function(mq_add_module name)
    cmake_parse_arguments(A "" "OUTPUT" "SOURCES;QT" ${ARGN})
    find_package(Qt6 6.4 REQUIRED COMPONENTS ${A_QT})
    add_library(${name} MODULE ${A_SOURCES})
    foreach(component ${A_QT})
        target_link_libraries(${name} PRIVATE Qt6::${component})
    endforeach()
    set_target_properties(${name} PROPERTIES
        PREFIX "" OUTPUT_NAME ${A_OUTPUT}
        LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/app
        CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# mq_add_bench(name [WIDGETS] SOURCES ... DEPENDS ...): Google Benchmark; never run by ctest.
# WIDGETS: the main creates a QApplication first (tests/support/benchapp.cpp).
function(mq_add_bench name)
    if(NOT MQ_BUILD_BENCH)
        return()
    endif()
    cmake_parse_arguments(A "WIDGETS" "" "SOURCES;DEPENDS" ${ARGN})
    find_package(benchmark REQUIRED)
    if(A_WIDGETS)
        add_executable(${name} ${A_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/benchapp.cpp)
        target_link_libraries(${name} PRIVATE ${A_DEPENDS} benchmark::benchmark Qt6::Widgets)
    else()
        add_executable(${name} ${A_SOURCES})
        target_link_libraries(${name} PRIVATE ${A_DEPENDS} benchmark::benchmark benchmark::benchmark_main)
    endif()
    # Benchmarks reuse the tests' fixtures, which include each other from the source root.
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
endfunction()

# mq_add_subdirectories([ORDER part...]): adds every sub-folder of the current folder that has a
# CMakeLists.txt, those named in ORDER first and in that order, the rest in name order, except
# "tests" (added by the folder itself) and paths matching MQ_EXCLUDE (a regex on the path from the
# source root; lets one part be built while another is half-written). A folder must come after
# the folders whose libraries it links (see mq_add_library).
set(MQ_EXCLUDE "" CACHE STRING "Regex of source folders to leave out of the build")
function(mq_add_subdirectories)
    cmake_parse_arguments(A "" "" "ORDER" ${ARGN})
    file(GLOB parts LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
    list(SORT parts)
    if(A_ORDER)
        list(REMOVE_ITEM parts ${A_ORDER})
        list(PREPEND parts ${A_ORDER})
    endif()
    file(RELATIVE_PATH here ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    foreach(part ${parts})
        set(path "${here}/${part}")
        if(part STREQUAL "tests" OR NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${part}/CMakeLists.txt)
            continue()
        endif()
        if(MQ_EXCLUDE AND path MATCHES "${MQ_EXCLUDE}")
            continue()
        endif()
        add_subdirectory(${part})
    endforeach()
endfunction()
