# Precompiled headers: the Qt and GoogleTest headers cost most of every compile. One header is
# precompiled per group of targets with the same flags and reused by the others of the group
# (REUSE_FROM), so each group pays for it once.
#
# QtTest stays out, and so does its target: it defines QT_TESTCASE_BUILDDIR and
# QT_TESTCASE_SOURCEDIR per folder, and GCC rejects a precompiled header made with other values.

set(TV_PCH_STD <algorithm> <array> <chrono> <cstdint> <cstdio> <cstring> <filesystem> <functional>
               <memory> <optional> <string> <string_view> <utility> <vector>)
set(TV_PCH_QT_CORE ${TV_PCH_STD} <QByteArray> <QCoreApplication> <QDir> <QElapsedTimer> <QFile>
                   <QFileInfo> <QList> <QObject> <QPointer> <QSaveFile> <QString> <QStringList>
                   <QTimer> <QUrl> <QSerialPort> <QSerialPortInfo> <QNetworkAccessManager>
                   <QNetworkReply>)
set(TV_PCH_QT_WIDGETS ${TV_PCH_QT_CORE} <QApplication> <QCheckBox> <QCloseEvent> <QDateTime>
                      <QFrame> <QGridLayout> <QGroupBox> <QHBoxLayout> <QKeyEvent> <QLabel>
                      <QLineEdit> <QListWidget> <QPainter> <QPlainTextEdit> <QProgressBar>
                      <QProgressDialog> <QPushButton> <QRadioButton> <QScreen> <QScrollArea>
                      <QTabWidget> <QVBoxLayout> <QWidget>)
set(TV_PCH_TEST <gtest/gtest.h> <gmock/gmock.h>)

# tv_pch(target HEADERS...): `target` precompiles the headers; tv_pch_reuse(target from) reuses
# the header of `from`, whose flags must be the same.
function(tv_pch target)
  if(TV_PRECOMPILED_HEADERS)
    target_precompile_headers(${target} PRIVATE ${ARGN})
  endif()
endfunction()

function(tv_pch_reuse target from)
  if(TV_PRECOMPILED_HEADERS)
    target_precompile_headers(${target} REUSE_FROM ${from})
  endif()
endfunction()
