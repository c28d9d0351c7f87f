# Precompiled headers. Parsing the Qt headers (and GoogleTest's in the
# tests) is most of every file's compile time, so each is parsed once per
# kind of target: a small host target per kind precompiles them and every
# target of that kind reuses the host's header (REUSE_FROM). The kind
# follows what a target links: the tests (GoogleTest and Qt Widgets), the
# window code (Qt Widgets), and everything else on Qt; the shared libraries
# that hide their symbols have a header of their own built the same way.
# Targets without Qt compile as before. GCC only: clang refuses a header
# built with other definitions.
option(MORVEL_PCH "Precompile the Qt and GoogleTest headers" OFF)

set(morvel_pch_core
  <algorithm> <functional> <map> <memory> <optional> <string> <vector>
  <QByteArray> <QCoreApplication> <QDateTime> <QDeadlineTimer> <QDir>
  <QElapsedTimer> <QFile> <QFileInfo> <QHash> <QList> <QMap> <QObject>
  <QPointer> <QProcess> <QRegularExpression> <QSet> <QString> <QStringList>
  <QTextStream> <QThread> <QTimer>)
set(morvel_pch_widgets ${morvel_pch_core}
  <QAction> <QApplication> <QBoxLayout> <QCheckBox> <QComboBox> <QFrame>
  <QGridLayout> <QGroupBox> <QKeyEvent> <QLabel> <QLineEdit> <QListWidget>
  <QMenu> <QMenuBar> <QPlainTextEdit> <QPushButton> <QRadioButton>
  <QStatusBar> <QTextEdit> <QWidget>)
set(morvel_pch_test ${morvel_pch_widgets} <gtest/gtest.h>)

# The link closure of a target, library names only.
function(morvel_link_closure target out)
  set(seen)
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue t)
    if(NOT TARGET ${t} OR t IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${t})
    get_target_property(type ${t} TYPE)
    set(libs)
    if(NOT type STREQUAL "INTERFACE_LIBRARY" AND t STREQUAL target)
      get_target_property(libs ${t} LINK_LIBRARIES)
    endif()
    get_target_property(ilibs ${t} INTERFACE_LINK_LIBRARIES)
    foreach(l IN LISTS libs ilibs)
      if(l MATCHES "^\\$<LINK_ONLY:([^>]+)>$")
        set(l ${CMAKE_MATCH_1})
      endif()
      if(NOT l MATCHES "[$<>]" AND TARGET ${l})
        get_target_property(aliased ${l} ALIASED_TARGET)
        if(aliased)
          set(l ${aliased})
        endif()
        list(APPEND queue ${l})
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(morvel_targets_in dir out)
  get_directory_property(targets DIRECTORY ${dir} BUILDSYSTEM_TARGETS)
  get_directory_property(subdirs DIRECTORY ${dir} SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    morvel_targets_in(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Called once at the end of the top-level CMakeLists.txt, after every target exists.
function(morvel_precompile_headers)
  if(NOT MORVEL_PCH OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    return()
  endif()
  set(pch_dir ${CMAKE_BINARY_DIR}/pch)
  file(WRITE ${pch_dir}/pch_host.cpp.in "// Host of a precompiled header.\n")
  configure_file(${pch_dir}/pch_host.cpp.in ${pch_dir}/pch_host.cpp COPYONLY)
  set(morvel_pch_hidden ${morvel_pch_core})
  foreach(kind core widgets test hidden)
    add_library(morvel_pch_${kind} OBJECT ${pch_dir}/pch_host.cpp)
    target_precompile_headers(morvel_pch_${kind} PRIVATE ${morvel_pch_${kind}})
    set_target_properties(morvel_pch_${kind} PROPERTIES AUTOMOC OFF)
  endforeach()
  target_link_libraries(morvel_pch_core PRIVATE Qt6::Core)
  target_link_libraries(morvel_pch_hidden PRIVATE Qt6::Core)
  set_target_properties(morvel_pch_hidden PROPERTIES
    POSITION_INDEPENDENT_CODE ON CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_link_libraries(morvel_pch_widgets PRIVATE Qt6::Widgets)
  target_link_libraries(morvel_pch_test PRIVATE Qt6::Widgets GTest::gtest)

  morvel_targets_in(${CMAKE_SOURCE_DIR} targets)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|SHARED_LIBRARY|EXECUTABLE)$" OR t MATCHES "^morvel_pch_")
      continue()
    endif()
    get_target_property(visibility ${t} CXX_VISIBILITY_PRESET)
    get_target_property(inlines ${t} VISIBILITY_INLINES_HIDDEN)
    get_target_property(own ${t} PRECOMPILE_HEADERS)
    get_target_property(reuse ${t} PRECOMPILE_HEADERS_REUSE_FROM)
    get_target_property(disabled ${t} DISABLE_PRECOMPILE_HEADERS)
    if(own OR reuse OR disabled)
      continue()
    endif()
    morvel_link_closure(${t} closure)
    if(visibility OR inlines OR type STREQUAL "SHARED_LIBRARY")
      if(visibility STREQUAL "hidden" AND inlines AND type STREQUAL "SHARED_LIBRARY" AND "Qt6::Core" IN_LIST closure)
        target_precompile_headers(${t} REUSE_FROM morvel_pch_hidden)
      endif()
      continue()
    elseif("Qt6::Widgets" IN_LIST closure AND "GTest::gtest" IN_LIST closure)
      set(kind test)
    elseif("Qt6::Widgets" IN_LIST closure)
      set(kind widgets)
    elseif("Qt6::Core" IN_LIST closure)
      set(kind core)
    else()
      continue()
    endif()
    target_precompile_headers(${t} REUSE_FROM morvel_pch_${kind})
  endforeach()
endfunction()
