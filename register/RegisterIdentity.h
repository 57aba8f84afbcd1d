// Which PC registered a file. A path means a file only on its PC, so every file of the
// register belongs to one; two PCs of one host name (a clone, a renamed spare) must not
// take each other's files for their own. Each PC has an identity made once (a UUID) and
// kept in its settings; the host name is only its label, what people read.
#pragma once

#include <QString>

struct TPcIdentity {
    QString Id;     // the UUID, "{...}"; empty: not known yet
    QString Label;  // the host name
};

// This PC's identity from the settings file (~/.config/Talvik/talvik-register.conf, or
// the file given), made and kept there the first time. False with the reason when it
// cannot be kept: a scan under an identity that is forgotten again would leave its
// files to no PC. Without make an identity not made yet stays empty (a reader's).
bool ThisPc(TPcIdentity& pc, QString& error, const QString& settingsFile = QString(), bool make = true);
