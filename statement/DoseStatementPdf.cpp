/*
 * Turns a TDoseStatement into the bytes of an A4 PDF/A-1b document, drawn with QPainter onto a
 * QPdfWriter that writes into memory. DoseStatementPdf runs the layout class TStatementSheet twice
 * over the same statement. The first pass has no painter: it only measures text and counts page
 * breaks. The painting pass then gets that count for its footers. All positions are in device dots
 * at 300 dpi, with a cursor y_ that each block moves down and that Room resets at a page break.
 * The free helpers format doses, times and status texts for the cells.
 */
#include "DoseStatementPdf.h"

#include <algorithm>

#include <QBuffer>
#include <QCoreApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

#include "platform/NumberForms.h"
#include "platform/RegionalSettings.h"

namespace {
// The texts of the statement a worker reads, in the user's language.
struct L10n {
    // Gives L10n a static tr() in the "DoseStatement" context, the same context that T() uses.
    Q_DECLARE_TR_FUNCTIONS(DoseStatement)
};
}  // namespace

namespace {

// Translates at run time in the "DoseStatement" context; the column titles below are only marked
// with QT_TRANSLATE_NOOP, so they reach the user's language through this call.
QString T(const char* text) { return QCoreApplication::translate("DoseStatement", text); }

// Doses as report and list write them, µSv with three decimals, but with the decimal
// separator of the user's regional forms, as the register's window shows them.
QString Dose(double uSv) { return FormatFixed(uSv, 15, 3); }
QString MilliSievert(double mSv) { return FormatFixed(mSv, 15, 3); }
// Share of whole in percent, with one decimal: a dose of 3000 against 6000 gives 50.0.
QString Percent(double part, double whole) { return FormatFixed(100.0 * part / whole, 15, 1); }

// A time of the register ("yyyy-MM-dd HH:mm") in the user's regional forms, as the
// window shows it; ISO under the C locale.
QString Time(const QString& registerTime) {
    const QDateTime time = QDateTime::fromString(registerTime, QStringLiteral("yyyy-MM-dd HH:mm"));
    // A text that does not parse in exactly that format is shown as the register holds it.
    if (!time.isValid()) return registerTime;
    return time.toString(Regional().shortDate + QLatin1Char(' ') + Regional().HoursMinutes());
}

// The cell of the measurement table that says which doses were below the detection limit; it is
// empty when neither was.
QString BelowLimitMarks(bool alpha, bool beta) {
    if (alpha && beta) return L10n::tr("alpha, beta");
    if (alpha) return L10n::tr("alpha");
    if (beta) return L10n::tr("beta");
    return QString();
}

// TDoseStatus::Ok, and any value not listed, leave the switch and get the text below it.
QString StatusExplanation(TDoseStatus status, double investigationLevelMSv) {
    switch (status) {
    case TDoseStatus::OverAnnual: return L10n::tr("the year's dose is above the annual limit of 50 mSv");
    case TDoseStatus::OverFiveYear: return L10n::tr("the dose of the five years is above the limit of 100 mSv");
    case TDoseStatus::Investigate:
        return L10n::tr("the year's dose is above the site's investigation level of %1 mSv")
            .arg(MilliSievert(investigationLevelMSv));
    case TDoseStatus::Ok: break;
    }
    return L10n::tr("below the site's investigation level and the limits");
}

constexpr double Dpi = 300;
constexpr double MmPerInch = 25.4;
// Millimetres to dots: Mm(18) is 18 × 300 / 25.4, about 212.6 dots.
double Mm(double mm) { return mm * Dpi / MmPerInch; }

struct TColumnSpec {
    const char* Title;
    double WidthMm;
    Qt::Alignment Align;
};

// The measurements' table, 174 mm wide between the margins.
const TColumnSpec MeasurementColumns[] = {
    {QT_TRANSLATE_NOOP("DoseStatement", "Start"), 29, Qt::AlignLeft},
    {QT_TRANSLATE_NOOP("DoseStatement", "End"), 29, Qt::AlignLeft},
    {QT_TRANSLATE_NOOP("DoseStatement", "Serial"), 13, Qt::AlignRight},
    {QT_TRANSLATE_NOOP("DoseStatement", "Intervals"), 19, Qt::AlignRight},
    {QT_TRANSLATE_NOOP("DoseStatement", "Alpha µSv"), 21, Qt::AlignRight},
    {QT_TRANSLATE_NOOP("DoseStatement", "Beta µSv"), 21, Qt::AlignRight},
    {QT_TRANSLATE_NOOP("DoseStatement", "Total µSv"), 21, Qt::AlignRight},
    {QT_TRANSLATE_NOOP("DoseStatement", "Below detection limit"), 21, Qt::AlignRight},
};

// Lays the statement out from top to bottom, a page at a time. It runs twice: once
// without a painter to count the pages, then painting, so that every page can say
// "page k of n".
class TStatementSheet {
public:
    // The writer must already have its resolution and page layout, since the page size is read
    // here.
    TStatementSheet(QPdfWriter& writer, QPainter* painter, const TDoseStatement& statement, int pages)
        : writer_(writer), painter_(painter), s_(statement), pages_(pages) {
        const QSizeF page = writer.pageLayout().fullRectPoints().size();
        // Points are 1/72 inch, so A4's 595.3 points become about 2480 dots across.
        width_ = page.width() / 72.0 * Dpi;
        height_ = page.height() / 72.0 * Dpi;
        // Margins are 18 mm on three sides and 22 mm at the bottom, where Footer draws.
        left_ = Mm(18);
        right_ = width_ - Mm(18);
        top_ = Mm(18);
        bottom_ = height_ - Mm(22);
        y_ = top_;
        body_ = Font(9);
        cells_ = Font(8);
        small_ = Font(7.5);
        bold_ = Font(9, true);
        heading_ = Font(11, true);
        title_ = Font(16, true);
    }

    // Blocks go down the page in this order. This last Footer is for the final page; Room draws
    // the earlier ones at each break. The returned page_ is the count that the counting pass hands
    // to the painting pass.
    int Draw() {
        Title();
        Particulars();
        Measurements();
        Sums();
        Status();
        Signatures();
        Notes();
        Footer();
        return page_;
    }

private:
    QFont Font(double points, bool bold = false) const {
        // Liberation Sans: the package depends on it, so every PC draws the same pages.
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPointSizeF(points);
        font.setBold(bold);
        // Spacing, however slight, keeps the shaper from joining "fi" or "ff" into one
        // glyph, so that the text copied or searched from the document is the text.
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.05);
        return font;
    }

    double TextHeight(const QFont& font, double width, const QString& text) const {
        // Metrics on the writer measure at its 300 dpi, the same dots the layout uses; the box 1e6
        // dots high leaves only the width to limit the wrapping.
        const QFontMetricsF metrics(font, &writer_);
        return metrics.boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, text).height();
    }

    // Room for the next block of the given height, or a new page.
    void Room(double height) {
        // Both passes must break at the same places, so nothing here or in TextHeight may depend
        // on painter_; only the drawing is skipped.
        if (y_ + height <= bottom_) return;
        // The footer is drawn before page_ is raised, so it names the page being closed.
        Footer();
        ++page_;
        if (painter_) writer_.newPage();
        y_ = top_;
    }

    // Without a painter this does nothing, which is what makes the first pass a measurement only.
    void Put(const QRectF& box, const QFont& font, Qt::Alignment align, const QString& text) {
        if (!painter_) return;
        painter_->setFont(font);
        painter_->drawText(box, static_cast<int>(align | Qt::AlignTop | Qt::TextWordWrap), text);
    }

    void Paragraph(const QFont& font, const QString& text, double after = Mm(1.5)) {
        const double height = TextHeight(font, right_ - left_, text);
        Room(height);
        Put(QRectF(left_, y_, right_ - left_, height), font, Qt::AlignLeft, text);
        // after is the gap below the paragraph: 1.5 mm, about 17.7 dots, unless given.
        y_ += height + after;
    }

    void Heading(const QString& text) {
        // A heading stays with at least two lines of what follows it.
        Room(TextHeight(heading_, right_ - left_, text) + Mm(14));
        // Room has already been called with the 3 mm gap above included in its reserve.
        y_ += Mm(3);
        Paragraph(heading_, text, Mm(2));
    }

    void Rule(double weight = 0.5) {
        if (painter_) {
            // Pen width in points turned into dots: the default 0.5 point is about 2.1 dots. The
            // rule is drawn at y_ and does not move it; each caller steps y_ itself.
            painter_->setPen(QPen(Qt::black, weight * Dpi / 72.0));
            painter_->drawLine(QPointF(left_, y_), QPointF(right_, y_));
        }
    }

    // A row of cells; a cell's text wraps within its column.
    void Row(const std::vector<double>& widthsMm, const std::vector<Qt::Alignment>& aligns, const QStringList& cells,
             const QFont& font) {
        double height = 0;
        // A cell's text box is its column less 1.5 mm, the gutter to the next column. cells.value
        // gives an empty text for a missing cell, so there may be fewer cells than widths, but
        // aligns needs one entry per width.
        for (size_t k = 0; k < widthsMm.size(); ++k)
            height = std::max(height, TextHeight(font, Mm(widthsMm[k]) - Mm(1.5), cells.value(static_cast<int>(k))));
        // The whole row moves to a new page as one, at the height of its tallest cell.
        Room(height + Mm(1));
        double x = left_;
        for (size_t k = 0; k < widthsMm.size(); ++k) {
            const double w = Mm(widthsMm[k]);
            Put(QRectF(x, y_, w - Mm(1.5), height), font, aligns[k], cells.value(static_cast<int>(k)));
            x += w;
        }
        y_ += height + Mm(1);
    }

    // Two columns: what, and its value.
    void Field(const QString& label, const QString& value) {
        // 38 + 136 mm make the 174 mm between the margins, as every table here does: the Sums
        // table, for one, is 18 + 32 + 3 × 25 + 2 × 24.5.
        Row({38, 136}, {Qt::AlignLeft, Qt::AlignLeft}, {label, value}, body_);
    }

    void Title() {
        Paragraph(title_, L10n::tr("Yearly dose statement"), Mm(1));
        Paragraph(body_,
                  L10n::tr("Committed effective dose from inhaled alpha and beta radioactivity, as kept in the dose "
                           "register"),
                  Mm(3));
        // A 1-point rule, about 4.2 dots, under the title.
        Rule(1);
        y_ += Mm(3);
    }

    void Particulars() {
        Field(L10n::tr("Worker"), L10n::tr("User ID %1").arg(s_.UserId));
        Field(L10n::tr("Calendar year"), QString::number(s_.Year));
        Field(L10n::tr("Register"), s_.Register);
        Field(L10n::tr("Site"), s_.Site);
        Field(L10n::tr("Issued"), L10n::tr("%1 on %2").arg(IssuedText(), s_.IssuedOn));
    }

    QString IssuedText() const {
        // The " t" adds the time zone to the issue time, in QDateTime's format letters.
        return s_.Issued.toString(Regional().shortDate + QLatin1Char(' ') + Regional().HoursMinutes() +
                                  QStringLiteral(" t"));
    }

    // The bold titles of MeasurementColumns, a rule and a small gap. They are drawn at the table's
    // start and again at the top of each page the table goes on to.
    void MeasurementHeader() {
        std::vector<double> widths;
        std::vector<Qt::Alignment> aligns;
        QStringList titles;
        for (const TColumnSpec& column : MeasurementColumns) {
            widths.push_back(column.WidthMm);
            aligns.push_back(column.Align);
            titles << T(column.Title);
        }
        Row(widths, aligns, titles, bold_);
        Rule();
        y_ += Mm(0.8);
    }

    void Measurements() {
        Heading(L10n::tr("Measurements in %1").arg(s_.Year));
        // With no measurements only this sentence appears: there is no header and no closing rule.
        if (s_.Measurements.empty()) {
            Paragraph(body_, L10n::tr("No measurement of this worker is registered for %1.").arg(s_.Year));
            return;
        }
        std::vector<double> widths;
        std::vector<Qt::Alignment> aligns;
        for (const TColumnSpec& column : MeasurementColumns) {
            widths.push_back(column.WidthMm);
            aligns.push_back(column.Align);
        }
        MeasurementHeader();
        for (const TWorkerMeasurement& m : s_.Measurements) {
            // The page before the reservation, used to tell whether Room below started a new page.
            const int page = page_;
            // A measurement and its file stay on one page; a new page repeats the header.
            const QString source =
                L10n::tr("Model %1, firmware %2; file %3 (PC %4)").arg(m.Model).arg(m.Firmware).arg(m.Path, m.Host) +
                (m.SharingStart > 1 ? QStringLiteral("; ") + SameStartText() : QString());
            // Room for the row and its file line together. The row is estimated from the start
            // time in the cells font over 40 mm, plus the file line over the full width, plus 3 mm
            // of gaps. Row and Paragraph then call Room again but normally fit in what was
            // reserved.
            Room(TextHeight(cells_, Mm(40), m.Start) + TextHeight(small_, right_ - left_, source) + Mm(3));
            if (page_ != page) MeasurementHeader();
            Row(widths, aligns,
                {Time(m.Start), Time(m.End), QString::number(m.SerialNumber), QString::number(m.Intervals),
                 Dose(m.AlphaUSv), Dose(m.BetaUSv), Dose(MeasurementTotalUSv(m)),
                 BelowLimitMarks(m.AlphaBelowLimit, m.BetaBelowLimit)},
                cells_);
            y_ -= Mm(0.6);
            Paragraph(small_, source, Mm(1.2));
        }
        Rule();
        y_ += Mm(1);
    }

    void Sums() {
        // The year's sums from ThisYear give both the year total and the five-year sum that are
        // compared below.
        const TWorkerYear& year = s_.ThisYear();
        Heading(L10n::tr("Sums"));
        const std::vector<double> widths{18, 32, 25, 25, 25, 24.5, 24.5};
        const std::vector<Qt::Alignment> aligns{Qt::AlignLeft,  Qt::AlignRight, Qt::AlignRight, Qt::AlignRight,
                                                Qt::AlignRight, Qt::AlignRight, Qt::AlignRight};
        Row(widths, aligns,
            {L10n::tr("Year"), L10n::tr("Measurements"), L10n::tr("Alpha µSv"), L10n::tr("Beta µSv"),
             L10n::tr("Total µSv"), L10n::tr("Alpha below limit"), L10n::tr("Beta below limit")},
            bold_);
        Rule();
        y_ += Mm(0.8);
        // The statement's own year is set in bold among the rows of s_.Years.
        for (const TWorkerYear& row : s_.Years)
            Row(widths, aligns,
                {QString::number(row.Year), QString::number(row.Measurements), Dose(row.AlphaUSv), Dose(row.BetaUSv),
                 Dose(row.TotalUSv), QString::number(row.AlphaBelowLimit), QString::number(row.BetaBelowLimit)},
                row.Year == s_.Year ? bold_ : body_);
        Rule();
        y_ += Mm(2);

        // The investigation level is kept in mSv, while the table is in µSv: 6 mSv becomes 6000.
        const double level = s_.InvestigationLevelMSv * 1000.0;
        const std::vector<double> limitWidths{66, 27, 27, 24, 30};
        const std::vector<Qt::Alignment> limitAligns{Qt::AlignLeft, Qt::AlignRight, Qt::AlignRight, Qt::AlignRight,
                                                     Qt::AlignRight};
        Row(limitWidths, limitAligns,
            {L10n::tr("Against the limits"), L10n::tr("Dose µSv"), L10n::tr("Limit µSv"), L10n::tr("Share"), QString()},
            bold_);
        Rule();
        y_ += Mm(0.8);
        const auto against = [&](const QString& what, double dose, double limit) {
            // Only a dose above the limit is "exceeded"; a dose equal to it is not. A year of 4500
            // µSv against a level of 6000 µSv reads 75.0 % and "not exceeded".
            Row(limitWidths, limitAligns,
                {what, Dose(dose), Dose(limit), Percent(dose, limit) + QStringLiteral(" %"),
                 dose > limit ? L10n::tr("exceeded") : L10n::tr("not exceeded")},
                body_);
        };
        against(L10n::tr("Year %1, annual limit").arg(s_.Year), year.TotalUSv, AnnualLimitUSv);
        // For year Y the five years run from Y − 4 to Y, five calendar years including Y.
        against(L10n::tr("Five years %1 to %2, limit").arg(s_.Year - 4).arg(s_.Year), year.FiveYearUSv,
                FiveYearLimitUSv);
        against(L10n::tr("Year %1, investigation level").arg(s_.Year), year.TotalUSv, level);
        Rule();
        y_ += Mm(1);
    }

    void Status() {
        const TWorkerYear& year = s_.ThisYear();
        // The status word is translated in the "RegisterWindow" context, so DoseStatusText must
        // return the English source text that context holds; a text with no translation there is
        // shown as it is.
        Heading(L10n::tr("Status"));
        // The status word of the register's window, in the same language.
        Paragraph(heading_,
                  QCoreApplication::translate("RegisterWindow", DoseStatusText(year.Status).toUtf8().constData()),
                  Mm(0.5));
        Paragraph(body_, StatusExplanation(year.Status, s_.InvestigationLevelMSv));
    }

    void Notes() {
        Heading(L10n::tr("Notes"));
        Paragraph(
            small_,
            L10n::tr("Each measurement's dose is the committed effective dose of its last interval, evaluated from the "
                     "instrument's data file with the coefficients the file holds. A dose below the detection limit "
                     "counts as 0 and is marked. Copies of one measurement (a reading during sampling and the one at "
                     "its end) count once. The five-year sum is the year's and the four years' before. The limits are "
                     "50 mSv in a single year and 100 mSv in five consecutive years; the investigation level is the "
                     "site's, kept in the register. 1 mSv = 1000 µSv."));
    }

    void Signatures() {
        const double box = Mm(30);
        // The signature block is kept on one page: 30 mm for the block plus 6 mm, of which 4 mm
        // are the gap above it.
        Room(box + Mm(6));
        y_ += Mm(4);
        // Two columns of equal width with 8 mm between them: (174 − 8) / 2 = 83 mm each.
        const double half = (right_ - left_ - Mm(8)) / 2;
        const QStringList who{L10n::tr("Radiation protection officer"), L10n::tr("Worker")};
        for (int k = 0; k < 2; ++k) {
            const double x = left_ + k * (half + Mm(8));
            Put(QRectF(x, y_, half, Mm(5)), bold_, Qt::AlignLeft, who[k]);
            if (painter_) {
                painter_->setPen(QPen(Qt::black, 0.5 * Dpi / 72.0));
                for (int line = 0; line < 3; ++line) {
                    // The three lines lie 13, 21 and 29 mm below the block's top. Each is 4 mm
                    // below the top of its label (9, 17 and 25 mm), and each starts after the 18
                    // mm label column.
                    const double ly = y_ + Mm(13) + line * Mm(8);
                    painter_->drawLine(QPointF(x + Mm(18), ly), QPointF(x + half, ly));
                }
            }
            const QStringList labels{L10n::tr("Name"), L10n::tr("Signature"), L10n::tr("Date")};
            for (int line = 0; line < 3; ++line)
                Put(QRectF(x, y_ + Mm(9) + line * Mm(8), Mm(18), Mm(5)), body_, Qt::AlignLeft, labels[line]);
        }
        y_ += box;
    }

    // In the counting pass this returns at once, so the pages_ of 0 that pass was given is never
    // shown.
    void Footer() {
        if (!painter_) return;
        // The footer sits in the 22 mm bottom margin, 8 mm below bottom_ and so 14 mm above the
        // paper's edge, with a rule 1.5 mm above the text.
        const double y = bottom_ + Mm(8);
        painter_->setPen(QPen(Qt::black, 0.5 * Dpi / 72.0));
        painter_->drawLine(QPointF(left_, y - Mm(1.5)), QPointF(right_, y - Mm(1.5)));
        const QString left =
            L10n::tr("Yearly dose statement, user ID %1, %2, issued %3").arg(s_.UserId).arg(s_.Year).arg(IssuedText());
        Put(QRectF(left_, y, right_ - left_, Mm(5)), small_, Qt::AlignLeft, left);
        // Both footer texts share one box: the left text aligned left, the page number aligned
        // right.
        Put(QRectF(left_, y, right_ - left_, Mm(5)), small_, Qt::AlignRight,
            L10n::tr("Page %1 of %2").arg(page_).arg(pages_));
    }

    QPdfWriter& writer_;
    QPainter* painter_;
    const TDoseStatement& s_;
    int pages_;
    // Pages are counted from 1; Room raises this at each break.
    int page_ = 1;
    double width_ = 0, height_ = 0, left_ = 0, right_ = 0, top_ = 0, bottom_ = 0, y_ = 0;
    QFont body_, cells_, small_, bold_, heading_, title_;
};

}  // namespace

QByteArray DoseStatementPdf(const TDoseStatement& statement) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        // PDF/A-1b: fonts embedded, the colours tied to an sRGB output intent, and the
        // XMP metadata that names the conformance, so that an archive keeps it readable.
        writer.setPdfVersion(QPagedPaintDevice::PdfVersion_A1b);
        // The resolution must equal Dpi, since the layout turns its millimetres into dots with
        // Dpi.
        writer.setResolution(static_cast<int>(Dpi));
        // No margins, so the painter's origin is the paper's corner and TStatementSheet applies
        // its own margins.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        writer.setTitle(L10n::tr("Yearly dose statement, user ID %1, %2").arg(statement.UserId).arg(statement.Year));
        writer.setCreator(QCoreApplication::applicationName());
        // The counting pass runs on a temporary sheet with no painter, before any QPainter is
        // opened on the writer.
        const int pages = TStatementSheet(writer, nullptr, statement, 0).Draw();
        QPainter painter(&writer);
        TStatementSheet(writer, &painter, statement, pages).Draw();
    }
    return bytes;
}
