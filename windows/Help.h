// The programs' help: the manual, an HTML page made from the README and the man pages
// when the programs are built and installed with them, opened in the desktop's
// browser; and the About box.
#pragma once

#include <QString>

// The manual as the program in that folder finds it: installed with it (under the
// prefix of its bin/), or in the build folder it was built in; empty when neither is there.
QString ManualFile(const QString& programFolder);

// Opens the manual of this program in the desktop's browser. When there is no manual,
// or no program to show it, the user is told why and where the manual belongs.
void OpenManual();

// What the About box says of a program.
struct TAboutFacts {
    QString Program;     // "Talvik", "Talvik Dose Register"
    QString Purpose;     // what it is for, in a sentence
    QString DataFolder;  // where the data files are (the data root's DATA/)
    QString Register;    // the register that counts them, as its address reads
};
QString AboutText(const TAboutFacts& facts);
// The About box, titled "About " and the program.
void ShowAbout(const TAboutFacts& facts);
