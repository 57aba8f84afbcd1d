// What the register's window needs of its process before the window is made: the
// names its settings are kept under, the font substitutes the program's windows are
// laid out with, the icon and the desktop entry.
#pragma once

class QApplication;
class TRegisterWindow;

constexpr const char* RegisterDesktopId = "org.talvik.TalvikRegister";

void PrepareRegisterApplication(QApplication& app);

// The window's Help menu: the manual (F1, as in the program's other windows) and the
// About box, which names the data folder and the register the window has open.
void AddHelpMenu(TRegisterWindow& window);
