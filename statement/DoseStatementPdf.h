// The yearly dose statement drawn as a PDF/A-1b document: what a worker receives of
// their dose record and what an authority files. The window, the command line and the
// web view all hand over the same statement and get the same bytes back.
//
// It draws with Qt Gui (fonts, QPdfWriter), so the process needs a QGuiApplication;
// the offscreen platform is enough, no display is needed.
#pragma once

#include <QByteArray>

#include "register/RegisterStatement.h"

// The whole document: the register and its site, the worker and the year, each
// measurement, the year's and the five years' sums against the limits and the site's
// investigation level, the status, the date of issue and places for the signatures.
// Every page names the worker, the year and its number of the pages.
QByteArray DoseStatementPdf(const TDoseStatement& statement);
