// The windows were laid out for "MS Sans Serif" and "Tahoma", which a Linux desktop
// does not have; the nearest metric match there is Liberation Sans (the widths of
// Arial), so the labels keep fitting the places they were given.
#pragma once

void InstallFontSubstitutions();
