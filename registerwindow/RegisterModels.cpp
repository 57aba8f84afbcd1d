/*
 * Turns the register's dose figures into what the register window shows: unit-dependent texts and
 * numbers, status colours, drawn status icons and explanations, and three Qt table models over the
 * workers' yearly totals, one worker's measurements and the skipped files. Each model keeps its
 * rows in a vector that SetRows replaces whole inside a model reset. Each model answers SortRole
 * with the raw value, so a proxy sorts by number while DisplayRole gives the formatted text.
 * TWorkersFilter narrows the workers table by year, user and leading digits of the user ID, and
 * RowAt and ShownRows map proxy rows back to the model's records. Texts come either through the
 * program's own translations or through a TReaderLanguage for a reader in another language.
 */
#include "RegisterModels.h"

#include <QCoreApplication>
#include <QDir>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QTranslator>

#include "platform/FileNames.h"
#include "platform/NumberForms.h"
#include "platform/RegionalSettings.h"
#include "register/RegisterReport.h"
#include "register/RegisterTime.h"
#include "windows/DrawnIcon.h"

namespace {
// The texts of this file a user reads, in the user's language.
struct L10n {
    Q_DECLARE_TR_FUNCTIONS(RegisterWindow)
};
}  // namespace

// The status as the report writes it (ok, investigate, ...), in the user's language.
QString ShownStatus(TDoseStatus status) {
    // The array is never read; QT_TRANSLATE_NOOP only marks the four status words for Qt's
    // translation tools, so that tr below can find a translation for the text DoseStatusText
    // gives.
    [[maybe_unused]] static const char* const shown[] = {
        QT_TRANSLATE_NOOP("RegisterWindow", "ok"), QT_TRANSLATE_NOOP("RegisterWindow", "investigate"),
        QT_TRANSLATE_NOOP("RegisterWindow", "over-annual"), QT_TRANSLATE_NOOP("RegisterWindow", "over-five-year")};
    // tr takes a char pointer, so the status text is converted to UTF-8 first; where no
    // translation exists, tr returns the source text unchanged.
    return L10n::tr(DoseStatusText(status).toUtf8().constData());
}

QString ShownStatus(TDoseStatus status, const TReaderLanguage& reader) {
    return reader.Text("RegisterWindow", DoseStatusText(status).toUtf8().constData());
}

// Looks the text up in the reader's translator. With no translator, or with an empty translation,
// the source text itself is returned, so a missing entry never shows up as a blank.
QString TReaderLanguage::Text(const char* context, const char* source) const {
    if (Translator) {
        const QString translated = Translator->translate(context, source);
        if (!translated.isEmpty()) return translated;
    }
    return QString::fromUtf8(source);
}

namespace {

const QColor Black(0, 0, 0);
const QColor White(255, 255, 255);
const QColor Gray(128, 128, 128);
const QColor Red(255, 0, 0);
const QColor Olive(128, 128, 0);
const QColor Green(0, 128, 0);
const QColor Amber(255, 192, 0);  // the radiation mark of the program's icon

QVariant Right() { return QVariant(Qt::AlignRight | Qt::AlignVCenter); }

// An exclamation mark of the design grid's 28 units, centred on x.
void Exclamation(QPainter& painter, qreal x, qreal top, qreal bottom, const QColor& colour) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRoundedRect(QRectF(x - 2, top, 4, bottom - top - 6), 1.5, 1.5);
    painter.drawEllipse(QRectF(x - 2.2, bottom - 4.4, 4.4, 4.4));
}

QPolygonF Octagon(qreal centre, qreal radius) {
    QPolygonF shape;
    // a is half a side of a regular octagon whose flat sides lie at radius from the centre; for
    // example, radius 12.5 gives a ≈ 5.18, so the top side runs from x −5.18 to +5.18 at y −12.5.
    const qreal a = radius * 0.4142;  // tan(22.5°)
    for (const QPointF& p : {QPointF(-a, -radius), QPointF(a, -radius), QPointF(radius, -a), QPointF(radius, a),
                             QPointF(a, radius), QPointF(-a, radius), QPointF(-radius, a), QPointF(-radius, -a)})
        shape << p + QPointF(centre, centre);
    return shape;
}

}  // namespace

// US units always use mrem; SI uses mSv for yearly sums and µSv for single measurements.
QString DoseUnitText(TDisplayUnits units, TDoseSize size) {
    if (units == TDisplayUnits::US) return QStringLiteral("mrem");
    return size == TDoseSize::Year ? QStringLiteral("mSv") : QStringLiteral("\u00B5Sv");
}

// 1 mrem is 10 µSv, so for example 12346 µSv shows as 1234.6 mrem, or as 12.346 mSv at year size
// in SI.
double DisplayedDoseValue(double uSv, TDisplayUnits units, TDoseSize size) {
    if (units == TDisplayUnits::US) return uSv / 10.0;
    return size == TDoseSize::Year ? uSv / 1000.0 : uSv;
}

QString Plural(qsizetype count, const QString& one, const QString& many) {
    return FormatInteger(count) + QLatin1Char(' ') + (count == 1 ? one : many);
}

QString DisplayedDose(double uSv, TDisplayUnits units, TDoseSize size) {
    return DisplayedDose(uSv, units, size, Regional().decimalSeparator);
}

QString DisplayedDose(double uSv, TDisplayUnits units, TDoseSize size, QChar separator) {
    // Decimals depend on unit and size: a year gets 3 in mSv and 1 in mrem, a measurement gets 2
    // in µSv and 3 in mrem. Both unit systems therefore resolve 1 µSv per year and 0.01 µSv per
    // measurement.
    const int decimals =
        units == TDisplayUnits::US ? (size == TDoseSize::Year ? 1 : 3) : (size == TDoseSize::Year ? 3 : 2);
    return FormatFixed(DisplayedDoseValue(uSv, units, size), 15, decimals, separator);
}

// A limit text with its unit, at year size: one decimal in mSv and none in mrem. With '.' as the
// separator, 20000 µSv gives "20.0 mSv" or "2000 mrem".
QString DisplayedLevel(double uSv, TDisplayUnits units, QChar separator) {
    return FormatFixed(DisplayedDoseValue(uSv, units, TDoseSize::Year), 15, units == TDisplayUnits::US ? 0 : 1,
                       separator) +
           QLatin1Char(' ') + DoseUnitText(units, TDoseSize::Year);
}

// A time that ParseRegisterTime cannot read is shown as stored rather than dropped; a readable one
// gets the regional short date and hour-minute format.
QString DisplayedTime(const QString& registerTime) {
    const std::optional<TClockTime> time = ParseRegisterTime(registerTime);
    if (!time) return registerTime;
    return time->Date.toString(Regional().shortDate) + QLatin1Char(' ') +
           time->Time.toString(Regional().HoursMinutes());
}

// Both limits show red, the investigation level olive, and ok falls through to black.
QColor StatusColour(TDoseStatus status) {
    switch (status) {
    case TDoseStatus::OverAnnual:
    case TDoseStatus::OverFiveYear: return Red;
    case TDoseStatus::Investigate: return Olive;
    case TDoseStatus::Ok: break;
    }
    return Black;
}

// Each status gets its own shape, all drawn on the same 28-unit grid that Exclamation assumes: a
// red octagon for the annual limit, a red diamond for five years, an amber triangle for
// investigation, and a green disc with a white tick for ok.
QIcon StatusIcon(TDoseStatus status) {
    switch (status) {
    case TDoseStatus::OverAnnual:
        return DrawnIcon([](QPainter& painter) {
            painter.setPen(QPen(Black, 1));
            painter.setBrush(Red);
            painter.drawPolygon(Octagon(14, 12.5));
            Exclamation(painter, 14, 5.5, 22.5, White);
        });
    case TDoseStatus::OverFiveYear:
        return DrawnIcon([](QPainter& painter) {
            painter.setPen(QPen(Black, 1));
            painter.setBrush(Red);
            painter.drawPolygon(QPolygonF({QPointF(14, 1), QPointF(27, 14), QPointF(14, 27), QPointF(1, 14)}));
            Exclamation(painter, 14, 6.5, 21.5, White);
        });
    case TDoseStatus::Investigate:
        return DrawnIcon([](QPainter& painter) {
            QPainterPath triangle;
            triangle.moveTo(14, 2);
            triangle.lineTo(27, 25.5);
            triangle.lineTo(1, 25.5);
            triangle.closeSubpath();
            painter.setPen(QPen(Black, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.setBrush(Amber);
            painter.drawPath(triangle);
            Exclamation(painter, 14, 9, 24, Black);
        });
    case TDoseStatus::Ok: break;
    }
    return DrawnIcon([](QPainter& painter) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Green);
        painter.drawEllipse(QRectF(2, 2, 24, 24));
        painter.setPen(QPen(White, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(QPolygonF({QPointF(8, 14.5), QPointF(12.5, 19), QPointF(20, 9.5)}));
    });
}

namespace {
// Shared by both StatusExplanation overloads. inLanguage maps an English source text to the shown
// language, and level formats a µSv value with the given separator. The investigation level
// arrives in mSv, so it is multiplied by 1000 before formatting.
template <typename TTranslate>
QString Explanation(TDoseStatus status, double investigationLevelMSv, TDisplayUnits units, QChar separator,
                    const TTranslate& inLanguage) {
    const auto level = [&](double uSv) { return DisplayedLevel(uSv, units, separator); };
    switch (status) {
    case TDoseStatus::OverAnnual:
        return inLanguage(QT_TRANSLATE_NOOP("RegisterWindow", "Above the annual limit of %1"))
            .arg(level(AnnualLimitUSv));
    case TDoseStatus::OverFiveYear:
        return inLanguage(QT_TRANSLATE_NOOP("RegisterWindow", "Above the limit of %1 in five years"))
            .arg(level(FiveYearLimitUSv));
    case TDoseStatus::Investigate:
        return inLanguage(QT_TRANSLATE_NOOP("RegisterWindow", "Above the investigation level of %1 in the year"))
            .arg(level(investigationLevelMSv * 1000));
    case TDoseStatus::Ok: break;
    }
    return inLanguage(QT_TRANSLATE_NOOP("RegisterWindow", "Below the investigation level of %1 and the limits"))
        .arg(level(investigationLevelMSv * 1000));
}
}  // namespace

QString StatusExplanation(TDoseStatus status, double investigationLevelMSv, TDisplayUnits units) {
    return Explanation(status, investigationLevelMSv, units, Regional().decimalSeparator,
                       [](const char* text) { return L10n::tr(text); });
}

QString StatusExplanation(TDoseStatus status, double investigationLevelMSv, TDisplayUnits units,
                          const TReaderLanguage& reader) {
    return Explanation(status, investigationLevelMSv, units, reader.DecimalSeparator,
                       [&](const char* text) { return reader.Text("RegisterWindow", text); });
}

// ---------------------------------------------------------------------------

void TWorkersModel::SetRows(std::vector<TWorkerYear> rows, double investigationLevelMSv) {
    beginResetModel();
    rows_ = std::move(rows);
    investigationLevelMSv_ = investigationLevelMSv;
    endResetModel();
}

// Only the texts depend on the units, not the rows, so a dataChanged over the whole table plus a
// header change replace a reset. dataChanged is skipped on an empty table, where index(rowCount()
// - 1, …) would be invalid.
void TWorkersModel::SetUnits(TDisplayUnits units) {
    units_ = units;
    if (!rows_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

int TWorkersModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TWorkersModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant TWorkersModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const TWorkerYear& row = rows_[static_cast<size_t>(index.row())];
    // A dose cell gives µSv as a number for sorting and the year-size text for display, so sorting
    // stays numeric whatever the units.
    const auto dose = [&](double uSv) -> QVariant {
        if (role == SortRole) return uSv;
        return DisplayedDose(uSv, units_, TDoseSize::Year);
    };
    const bool over = row.Status == TDoseStatus::OverAnnual || row.Status == TDoseStatus::OverFiveYear;
    switch (role) {
    case Qt::DisplayRole:
    case SortRole:
        switch (index.column()) {
        // Sort values are numbers, so user 9 sorts before user 10, which comparing the formatted
        // text would not do.
        case UserColumn: return role == SortRole ? QVariant(row.UserId) : QVariant(FormatInteger(row.UserId));
        case YearColumn: return role == SortRole ? QVariant(row.Year) : QVariant(QString::number(row.Year));
        case AlphaColumn: return dose(row.AlphaUSv);
        case BetaColumn: return dose(row.BetaUSv);
        case TotalColumn: return dose(row.TotalUSv);
        case FiveYearColumn: return dose(row.FiveYearUSv);
        case MeasurementsColumn:
            return role == SortRole ? QVariant(row.Measurements) : QVariant(FormatInteger(row.Measurements));
        case StatusColumn:
            // The status sorts by its enum value, so its order follows the declaration of
            // TDoseStatus.
            return role == SortRole ? QVariant(static_cast<int>(row.Status)) : QVariant(ShownStatus(row.Status));
        }
        return {};
    case Qt::ForegroundRole: return StatusColour(row.Status);
    case Qt::FontRole:
        // A row over either limit is bold in every column; investigate makes only the status cell
        // bold.
        if (over || (index.column() == StatusColumn && row.Status != TDoseStatus::Ok)) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::DecorationRole: return index.column() == StatusColumn ? QVariant(StatusIcon(row.Status)) : QVariant();
    // The tooltip and the screen reader's description give the same explanation sentence.
    case Qt::ToolTipRole:
        return index.column() == StatusColumn ? StatusExplanation(row.Status, investigationLevelMSv_, units_)
                                              : QVariant();
    case Qt::AccessibleDescriptionRole:
        return index.column() == StatusColumn ? StatusExplanation(row.Status, investigationLevelMSv_, units_)
                                              : QVariant();
    // Every column but the status is right-aligned.
    case Qt::TextAlignmentRole: return index.column() == StatusColumn ? QVariant() : Right();
    }
    return {};
}

QVariant TWorkersModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    const QString unit = DoseUnitText(units_, TDoseSize::Year);
    switch (section) {
    case UserColumn: return L10n::tr("User ID");
    case YearColumn: return L10n::tr("Year");
    case AlphaColumn: return L10n::tr("Alpha [%1]").arg(unit);
    case BetaColumn: return L10n::tr("Beta [%1]").arg(unit);
    case TotalColumn: return L10n::tr("Total [%1]").arg(unit);
    case FiveYearColumn: return L10n::tr("Five years [%1]").arg(unit);
    case MeasurementsColumn: return L10n::tr("Measurements");
    case StatusColumn: return L10n::tr("Status");
    }
    return {};
}

// ---------------------------------------------------------------------------

TWorkersFilter::TWorkersFilter(QObject* parent) : QSortFilterProxyModel(parent) { setSortRole(SortRole); }

// Each setter invalidates the row filter only when the value actually changes, so repeating the
// same choice does not refilter.
void TWorkersFilter::SetYear(std::optional<int> year) {
    if (year == year_) return;
    year_ = year;
    invalidateRowsFilter();
}

void TWorkersFilter::SetUserPrefix(const QString& digits) {
    if (digits == prefix_) return;
    prefix_ = digits;
    invalidateRowsFilter();
}

void TWorkersFilter::SetUser(std::optional<int> user) {
    if (user == user_) return;
    user_ = user;
    invalidateRowsFilter();
}

// A row passes when it matches the year and the user, each where set, and when the decimal digits
// of its user ID start with the prefix. For example, prefix "12" accepts 12, 120 and 1234 but not
// 312; an empty prefix accepts everyone.
bool TWorkersFilter::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
    const auto* workers = static_cast<const TWorkersModel*>(sourceModel());
    const TWorkerYear& row = workers->Rows()[static_cast<size_t>(sourceRow)];
    if (year_ && row.Year != *year_) return false;
    if (user_ && row.UserId != *user_) return false;
    return prefix_.isEmpty() || QString::number(row.UserId).startsWith(prefix_);
}

// Maps a row of the filtered, sorted view back to the model's record; a row outside the proxy
// gives an invalid index, and then null.
const TWorkerYear* TWorkersFilter::RowAt(int proxyRow) const {
    const QModelIndex source = mapToSource(index(proxyRow, 0));
    if (!source.isValid()) return nullptr;
    return &static_cast<const TWorkersModel*>(sourceModel())->Rows()[static_cast<size_t>(source.row())];
}

// The records in the view's current filter and sort order; RowAt is not null here because r stays
// below rowCount.
std::vector<TWorkerYear> TWorkersFilter::ShownRows() const {
    std::vector<TWorkerYear> rows;
    for (int r = 0; r < rowCount(); ++r) rows.push_back(*RowAt(r));
    return rows;
}

// ---------------------------------------------------------------------------

QString BelowLimitText(const TWorkerMeasurement& m) {
    // Names the channels whose result was below the detection limit: "alpha, beta" for both, empty
    // for none.
    QStringList channels;
    if (m.AlphaBelowLimit) channels << L10n::tr("alpha");
    if (m.BetaBelowLimit) channels << L10n::tr("beta");
    return channels.join(QStringLiteral(", "));
}

void TMeasurementsModel::SetRows(std::vector<TWorkerMeasurement> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

// As with the workers, only the texts change with the units, so the rows are signalled as changed
// rather than reset.
void TMeasurementsModel::SetUnits(TDisplayUnits units) {
    units_ = units;
    if (!rows_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

int TMeasurementsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TMeasurementsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant TMeasurementsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const TWorkerMeasurement& m = rows_[static_cast<size_t>(index.row())];
    // Channel doses sort by µSv, show at measurement size, and turn gray when that channel was
    // below the detection limit.
    const auto dose = [&](double uSv, bool below) -> QVariant {
        if (role == SortRole) return uSv;
        if (role == Qt::ForegroundRole) return below ? QVariant(Gray) : QVariant();
        return DisplayedDose(uSv, units_, TDoseSize::Measurement);
    };
    // Alignment is answered before the role filter below, because that filter lets only display,
    // sort and foreground through.
    if (role == Qt::TextAlignmentRole) {
        const int c = index.column();
        return c == SerialColumn || c == IntervalsColumn || (c >= AlphaColumn && c <= TotalColumn) ? Right()
                                                                                                   : QVariant();
    }
    // The file column's tooltip gives the same one-line native path as its text.
    if (role == Qt::ToolTipRole && index.column() == FileColumn) return OneLine(QDir::toNativeSeparators(m.Path));
    // Every case below must answer ForegroundRole with an empty value unless it colours the cell.
    if (role != Qt::DisplayRole && role != SortRole && role != Qt::ForegroundRole) return {};
    switch (index.column()) {
    case StartColumn:
        // Start and end sort by the stored register time, whose year-first form compares as text
        // in time order, rather than by the regional text shown.
        return role == Qt::DisplayRole ? QVariant(DisplayedTime(m.Start))
               : role == SortRole      ? QVariant(m.Start)
                                       : QVariant();
    case EndColumn:
        return role == Qt::DisplayRole ? QVariant(DisplayedTime(m.End))
               : role == SortRole      ? QVariant(m.End)
                                       : QVariant();
    case SerialColumn:
        return role == Qt::DisplayRole ? QVariant(FormatInteger(m.SerialNumber))
               : role == SortRole      ? QVariant(m.SerialNumber)
                                       : QVariant();
    case IntervalsColumn:
        return role == Qt::DisplayRole ? QVariant(FormatInteger(m.Intervals))
               : role == SortRole      ? QVariant(m.Intervals)
                                       : QVariant();
    case AlphaColumn: return dose(m.AlphaUSv, m.AlphaBelowLimit);
    case BetaColumn: return dose(m.BetaUSv, m.BetaBelowLimit);
    // The total comes from MeasurementTotalUSv and is never grayed, even when a channel was below
    // the limit.
    case TotalColumn: return dose(MeasurementTotalUSv(m), false);
    case BelowLimitColumn: return role == Qt::ForegroundRole ? QVariant() : QVariant(BelowLimitText(m));
    case HostColumn: return role == Qt::ForegroundRole ? QVariant() : QVariant(m.Host);
    case NoteColumn:
        // The note shows SameStartText only when SharingStart is above 1; otherwise the cell is
        // empty.
        return role == Qt::ForegroundRole ? QVariant() : QVariant(m.SharingStart > 1 ? SameStartText() : QString());
    case FileColumn:
        return role == Qt::ForegroundRole ? QVariant() : QVariant(OneLine(QDir::toNativeSeparators(m.Path)));
    }
    return {};
}

QVariant TMeasurementsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Measurement headers use the measurement-size unit, µSv or mrem, unlike the workers' yearly
    // mSv.
    const QString unit = DoseUnitText(units_, TDoseSize::Measurement);
    switch (section) {
    case StartColumn: return L10n::tr("Start");
    case EndColumn: return L10n::tr("End");
    case SerialColumn: return L10n::tr("Serial");
    case IntervalsColumn: return L10n::tr("Intervals");
    case AlphaColumn: return L10n::tr("Alpha [%1]").arg(unit);
    case BetaColumn: return L10n::tr("Beta [%1]").arg(unit);
    case TotalColumn: return L10n::tr("Total [%1]").arg(unit);
    case BelowLimitColumn: return L10n::tr("Below detection limit");
    case HostColumn: return L10n::tr("PC");
    case NoteColumn: return L10n::tr("Note");
    case FileColumn: return L10n::tr("File");
    }
    return {};
}

// Copies the measurements in the proxy's filtered and sorted order by mapping each proxy row to
// its source row; the proxy's source must be a TMeasurementsModel.
std::vector<TWorkerMeasurement> ShownMeasurements(const QSortFilterProxyModel& proxy) {
    const auto* model = static_cast<const TMeasurementsModel*>(proxy.sourceModel());
    std::vector<TWorkerMeasurement> rows;
    for (int r = 0; r < proxy.rowCount(); ++r)
        rows.push_back(model->Rows()[static_cast<size_t>(proxy.mapToSource(proxy.index(r, 0)).row())]);
    return rows;
}

// ---------------------------------------------------------------------------

void TSkippedFilesModel::SetRows(std::vector<TSkippedFile> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int TSkippedFilesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TSkippedFilesModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant TSkippedFilesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const TSkippedFile& file = rows_[static_cast<size_t>(index.row())];
    // Display, sort and tooltip all give the cell's text, so a cut-off path or reason can be read
    // in full and sorts as text.
    if (role != Qt::DisplayRole && role != SortRole && role != Qt::ToolTipRole) return {};
    switch (index.column()) {
    case HostColumn: return file.Host;
    case FileColumn: return OneLine(QDir::toNativeSeparators(file.Path));
    case ReasonColumn: return file.Reason;
    }
    return {};
}

QVariant TSkippedFilesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case HostColumn: return L10n::tr("PC");
    case FileColumn: return L10n::tr("File");
    case ReasonColumn: return L10n::tr("Reason");
    }
    return {};
}
