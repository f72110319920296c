# Precompiled headers: the Qt and standard headers that most of the sources include are compiled once per build
# tree and loaded by every target of the program, instead of being parsed again for every source file.
# zenir_core_pch holds the standard and Qt Core headers for the libraries below the windows (the link, the
# display), which link no Qt Widgets; zenir_pch holds those with the Qt Widgets headers for the libraries with
# windows and the program; zenir_test_main (tests/) holds the latter with GoogleTest for the test programs. A
# target can load another target's precompiled headers only when it is compiled with the same options and at
# least the same macro definitions, so the users of Qt (all built position-independent, as Qt asks) share them;
# the fuzzers, compiled with libFuzzer's own options, the Qt-free simulator and the QtGui-only picture
# generator do not.
# -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON builds without them.
set(ZENIR_CORE_PCH_HEADERS
  <algorithm> <array> <chrono> <cstdint> <cstring> <deque> <functional> <memory> <optional> <string> <vector>
  <QByteArray> <QDateTime> <QDir> <QElapsedTimer> <QFile> <QFileInfo> <QObject> <QString> <QStringList> <QTimer>
)
set(ZENIR_PCH_HEADERS
  ${ZENIR_CORE_PCH_HEADERS}
  <QApplication> <QComboBox> <QImage> <QLabel> <QLineEdit> <QPainter> <QPushButton> <QWidget>
)

# CMake makes precompiled headers only for a target with a source of their language: an empty one.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/zenir_pch.cpp CONTENT "// Holds the precompiled headers only.\n")
add_library(zenir_pch STATIC ${CMAKE_BINARY_DIR}/zenir_pch.cpp)
set_target_properties(zenir_pch PROPERTIES AUTOMOC OFF) # it declares no QObject class
target_link_libraries(zenir_pch PRIVATE Qt6::Widgets)
target_precompile_headers(zenir_pch PRIVATE ${ZENIR_PCH_HEADERS})
add_library(zenir_core_pch STATIC ${CMAKE_BINARY_DIR}/zenir_pch.cpp)
set_target_properties(zenir_core_pch PROPERTIES AUTOMOC OFF)
target_link_libraries(zenir_core_pch PRIVATE Qt6::Core)
target_precompile_headers(zenir_core_pch PRIVATE ${ZENIR_CORE_PCH_HEADERS})

# zenir_use_pch(target...): the targets load the precompiled headers of `from`.
function(zenir_use_pch from)
  foreach(target ${ARGN})
    if(TARGET ${target})
      target_precompile_headers(${target} REUSE_FROM ${from})
    endif()
  endforeach()
endfunction()
