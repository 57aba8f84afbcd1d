// What the register's window needs of its process before the window is made: the
// names its settings are kept under, the font substitutes the program's windows are
// laid out with, the icon and the desktop entry.
#pragma once

class QApplication;

constexpr const char* RegisterDesktopId = "org.talvik.TalvikRegister";

void PrepareRegisterApplication(QApplication& app);
