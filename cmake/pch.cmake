# Precompiled headers (TAVI_PCH=ON): the standard library's, Qt's and
# GoogleTest's headers that nearly every file includes are parsed once per
# build instead of once per file or unity batch. Small libraries hold
# the headers, and every other target of the project uses one of them
# (REUSE_FROM): the test programs, which link GoogleTest, the one with the
# test headers, everything else the one without (at the tests' own
# optimisation level below tests/).
#
# GCC uses a precompiled header only where every macro it was built with is
# defined alike, so the libraries are built with the include folders of
# Qt and GoogleTest but only with the macros every user of them has:
# QT_NO_DEBUG (defined for the whole build in CMakeLists.txt, as Qt defines
# it for each of its users outside Debug) and, for the test header, GTEST_HAS_PTHREAD=1 (from
# GoogleTest's own target). Anything else would show as a -Winvalid-pch
# warning, an error with TAVI_WERROR.

set(tavi_pch_std <algorithm> <array> <atomic> <cmath> <cstdint> <cstdio> <cstdlib> <cstring>
    <functional> <map> <memory> <mutex> <optional> <string> <vector>)
set(tavi_pch_qt <QtCore/QString> <QtCore/QStringList> <QtCore/QObject> <QtCore/QTimer>
    <QtCore/QPointer> <QtCore/QDir> <QtCore/QFile> <QtCore/QFileInfo> <QtCore/QDateTime>
    <QtCore/QElapsedTimer> <QtCore/QCoreApplication> <QtGui/QFontMetrics> <QtGui/QKeyEvent>
    <QtGui/QPainter> <QtGui/QCloseEvent> <QtGui/QAction> <QtWidgets/QApplication>
    <QtWidgets/QWidget> <QtWidgets/QDialog> <QtWidgets/QPushButton> <QtWidgets/QLabel>
    <QtWidgets/QComboBox> <QtWidgets/QLineEdit> <QtWidgets/QCheckBox> <QtWidgets/QToolButton>
    <QtWidgets/QRadioButton> <QtWidgets/QTableWidget> <QtWidgets/QHeaderView>
    <QtWidgets/QBoxLayout> <QtWidgets/QGridLayout> <QtWidgets/QGroupBox>
    <QtWidgets/QProgressBar> <QtWidgets/QMdiArea> <QtWidgets/QMdiSubWindow>)

function(tavi_pch_library name)
  cmake_parse_arguments(P "" "" "PACKAGES;HEADERS" ${ARGN})
  file(WRITE ${CMAKE_BINARY_DIR}/${name}.cpp "// the precompiled header's own library\n")
  add_library(${name} STATIC ${CMAKE_BINARY_DIR}/${name}.cpp)
  set_target_properties(${name} PROPERTIES AUTOMOC OFF UNITY_BUILD OFF)
  foreach(p IN LISTS P_PACKAGES)
    target_include_directories(${name} SYSTEM PRIVATE
                               $<TARGET_PROPERTY:${p},INTERFACE_INCLUDE_DIRECTORIES>)
  endforeach()
  target_precompile_headers(${name} PRIVATE ${P_HEADERS})
endfunction()

set(tavi_pch_qt_packages Qt6::Core Qt6::Gui Qt6::Widgets)
tavi_pch_library(tavi_pch HEADERS ${tavi_pch_std} ${tavi_pch_qt} PACKAGES ${tavi_pch_qt_packages})
if(TAVI_BUILD_TESTS)
  tavi_pch_library(tavi_pch_test HEADERS ${tavi_pch_std} ${tavi_pch_qt} <gtest/gtest.h>
                   PACKAGES ${tavi_pch_qt_packages})
  target_link_libraries(tavi_pch_test PRIVATE GTest::gtest)
  # The test code compiles at its own level and with fewer sanitizer checks
  # (tests/CMakeLists.txt), and GCC takes a precompiled header only from a
  # compilation of the same options: the programs below tests/ that do not
  # link GoogleTest (the corpus replays) use a third: the plain header,
  # built with the tests' options.
  set(tavi_test_options ${TAVI_TEST_SANITIZE_OPTIONS})
  if(NOT TAVI_TEST_OPT_LEVEL STREQUAL "")
    list(APPEND tavi_test_options -O${TAVI_TEST_OPT_LEVEL})
  endif()
  if(tavi_test_options)
    target_compile_options(tavi_pch_test PRIVATE ${tavi_test_options})
    tavi_pch_library(tavi_pch_tests_plain HEADERS ${tavi_pch_std} ${tavi_pch_qt}
                     PACKAGES ${tavi_pch_qt_packages})
    target_compile_options(tavi_pch_tests_plain PRIVATE ${tavi_test_options})
  endif()
endif()

# Every compiled target of the project below dir uses one of them.
function(tavi_use_pch dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$"
       OR t MATCHES "^tavi_pch(_test|_tests_plain)?$")
      continue()
    endif()
    get_target_property(libs ${t} LINK_LIBRARIES)
    get_target_property(srcdir ${t} SOURCE_DIR)
    if(TARGET tavi_pch_test AND libs MATCHES "(^|;)(GTest::gtest|GTest::gtest_main|GTest::gmock|tavi_test_qtmain)(;|$)")
      target_precompile_headers(${t} REUSE_FROM tavi_pch_test)
    elseif(TARGET tavi_pch_tests_plain AND srcdir MATCHES "^${CMAKE_SOURCE_DIR}/tests(/|$)")
      target_precompile_headers(${t} REUSE_FROM tavi_pch_tests_plain)
    else()
      target_precompile_headers(${t} REUSE_FROM tavi_pch)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(d IN LISTS subdirs)
    tavi_use_pch(${d})
  endforeach()
endfunction()
tavi_use_pch(${CMAKE_SOURCE_DIR})
