#include "centre/CentreDesk.h"

#include "browse/FaultSearch.h"
#include "centre/CentreFetch.h"
#include "common/Clock.h"
#include "common/HeapReuse.h"
#include "settings/SettingsFile.h"
#include "stats/RepairTerm.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <algorithm>

namespace {

Notice error(const QString& text)
{
    return {Notice::Kind::Error, text};
}

} // namespace

CentreDesk::CentreDesk(const QString& folder, QObject* parent)
    : QObject(parent), m_folder(QDir(folder).absolutePath()),
      m_year(std::make_unique<CentreYear>()), m_announcer(new Announcer(this)),
      m_documents(new DocumentDesk(*m_announcer, this)), m_fetch(new CentreFetch(this))
{
    m_documents->followedBy(this);
    connect(m_fetch, &CentreFetch::progress, this, &CentreDesk::fetchProgress);
    connect(m_fetch, &CentreFetch::stepText, m_announcer, &Announcer::setText);
    connect(m_fetch, &CentreFetch::finished, this, &CentreDesk::fetchFinished);
    // As the unit's window: looked at every half minute.
    auto* minute = new QTimer(this);
    minute->setInterval(30'000);
    connect(minute, &QTimer::timeout, this, &CentreDesk::minutePassed);
    minute->start();
}

CentreDesk::~CentreDesk()
{
    // Blocks until a read under way has ended.
    m_reader.waitForFinished();
}

QString CentreDesk::cacheFolder() const
{
    return QDir(m_folder).filePath(QStringLiteral("centre-cache"));
}

QStringList CentreDesk::sourceFolders() const
{
    // The cache exists from the first download on.
    if (!QFileInfo(cacheFolder()).isDir())
        return {m_folder};
    return {m_folder, cacheFolder()};
}

QList<int> CentreDesk::yearsFound() const
{
    return centreYearsIn(sourceFolders());
}

int CentreDesk::firstYear(int thisYear) const
{
    const QList<int> years = yearsFound();
    if (years.isEmpty() || years.contains(thisYear))
        return thisYear;
    const auto later = std::upper_bound(years.begin(), years.end(), thisYear);
    return later == years.begin() ? years.last() : *(later - 1);
}

int CentreDesk::repairTermHours() const
{
    return m_settings ? m_settings->repairTermHours : DefaultRepairTermHours;
}

CentreDesk::OverdueCounts CentreDesk::overdueCounts() const
{
    OverdueCounts counts;
    counts.units.assign(m_year->units().size(), 0);
    const Minutes now = minuteOf(Clock::now());
    const int term = repairTermHours();
    const RecordList& lines = m_year->lines();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!isOpenFault(lines.at(i)) || !overdueFor(lines.at(i), now, term))
            continue;
        ++counts.all;
        if (const int unit = m_year->unitOf(int(i)); unit >= 0)
            ++counts.units[size_t(unit)];
    }
    return counts;
}

void CentreDesk::loadSettings()
{
    const SettingsLoad load = loadStoredSettings(QDir(m_folder).filePath(settingsFileName()));
    if (load.source == SettingsLoad::Source::File || load.source == SettingsLoad::Source::Registry)
        m_settings = settingsFromList(load.lines);
    else
        m_settings.reset();
}

void CentreDesk::setBusy(Busy busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged(busy);
}

std::optional<Refusal> CentreDesk::openYear(int year)
{
    if (m_busy != Busy::Idle)
        return Refusal{{{Notice::Kind::Information,
                         QStringLiteral("Изчакайте да завърши започнатото и изберете годината "
                                        "отново.")}}};
    m_chosenYear = year;
    setBusy(Busy::Reading);
    m_announcer->begin(QStringLiteral("Моля почакайте. Файловете на звената се четат."), 0);
    const QStringList folders = sourceFolders();
    const QString folder = m_folder;
    const QDateTime now = Clock::now();
    const int term = repairTermHours();
    // The names too are read off the window's thread: the table is outside input.
    m_reader.run([folders, folder, year, now, term] {
        auto opened = std::make_shared<Opened>();
        opened->year = CentreYear(readCentreYear(folders, year), year, UnitNames::readFrom(folder));
        opened->figures = computeCentreFigures(opened->year, now, term);
        giveBackFreedMemory();
        return opened;
    });
    return std::nullopt;
}

void CentreDesk::yearRead()
{
    const std::shared_ptr<Opened> read = m_reader.result();
    m_year = std::make_unique<CentreYear>(std::move(read->year));
    m_figures = std::move(read->figures);
    m_search.invalidate();
    setBusy(Busy::Idle);
    m_announcer->end();
    emit opened();
}

Listed CentreDesk::list(const CentreListing& what, QDate today)
{
    return listCentre(*m_year, what, today, m_search);
}

std::optional<Refusal> CentreDesk::refusalToStart() const
{
    if (m_busy != Busy::Idle)
        return Refusal{};
    return std::nullopt;
}

std::optional<Refusal> CentreDesk::startExport(ExportOrder order)
{
    if (std::optional<Refusal> refusal = refusalToStart())
        return refusal;
    m_documents->startReport(std::move(order), m_year->lines());
    return std::nullopt;
}

void CentreDesk::setPdfJob(DocumentJob* job)
{
    m_documents->setPdfJob(job);
}

std::optional<Refusal> CentreDesk::startPdf(ExportOrder order)
{
    if (std::optional<Refusal> refusal = refusalToStart())
        return refusal;
    if (!m_documents->canWritePdf())
        return Refusal{};
    m_documents->startPdf(std::move(order), m_year->lines());
    return std::nullopt;
}

std::optional<Refusal> CentreDesk::startFetch()
{
    if (std::optional<Refusal> refusal = refusalToStart())
        return refusal;
    if (!m_settings)
        return Refusal{};
    setBusy(Busy::Fetching);
    m_announcer->begin(QStringLiteral("Моля почакайте. Архивите на звената се изтеглят."), 100);
    m_fetch->start(*m_settings, m_chosenYear, cacheFolder());
    return std::nullopt;
}

bool CentreDesk::stopFetch()
{
    return m_busy == Busy::Fetching && m_fetch->stop();
}

QString CentreDesk::busyHint(Busy busy)
{
    if (busy != Busy::Fetching)
        return QString();
    return QStringLiteral("Докато архивите се изтеглят, може да разглеждате и да търсите. "
                          "Експорт, Печат, PDF и изборът на година са достъпни след края. "
                          "Стоп (Esc) спира изтеглянето, като запазва изтеглените вече архиви.");
}

void CentreDesk::fetchProgress(qint64 done, qint64 total)
{
    m_announcer->setValue(total > 0 ? int(done * 100 / total) : 0);
}

void CentreDesk::fetchFinished(const FetchOutcome& outcome)
{
    m_announcer->end();
    m_announcer->tell(fetchNotice(outcome, m_chosenYear));
    setBusy(Busy::Idle);
    if (outcome.ok())
        openYear(m_chosenYear);
}

Notice fetchNotice(const FetchOutcome& outcome, int year)
{
    if (!outcome.ok())
        return error(outcome.message);
    if (outcome.stopped) {
        QString text = QStringLiteral("Изтеглянето е спряно. Изтеглени архиви: %1. Без промяна "
                                      "от предното изтегляне: %2.")
                           .arg(outcome.fetched.size())
                           .arg(outcome.unchanged);
        if (outcome.notFetched > 0)
            text += QStringLiteral(" Не са изтеглени: %1 (остава предишното им копие, ако има "
                                   "такова).")
                        .arg(outcome.notFetched);
        return {Notice::Kind::Information, text};
    }
    if (outcome.found == 0)
        return {Notice::Kind::Warning,
                QStringLiteral("В сървъра няма архиви на звената за %1 г.").arg(year)};
    QString text = QStringLiteral("Изтеглени архиви: %1. Без промяна от предното изтегляне: %2.")
                       .arg(outcome.fetched.size())
                       .arg(outcome.unchanged);
    if (outcome.failedFiles.isEmpty())
        return {Notice::Kind::Information, text};
    text += QStringLiteral("\r\nНе са изтеглени (остава предишното им копие, ако има такова):");
    // A connection lost for good fails every archive left: the box names a few.
    constexpr qsizetype NamedFailures = 10;
    for (qsizetype i = 0; i < std::min(outcome.failedFiles.size(), NamedFailures); ++i)
        text += QStringLiteral("\r\n„%1“: %2")
                    .arg(outcome.failedFiles[i].name, outcome.failedFiles[i].reason);
    if (outcome.failedFiles.size() > NamedFailures)
        text += QStringLiteral("\r\n… и още %1.").arg(outcome.failedFiles.size() - NamedFailures);
    return {Notice::Kind::Warning, text};
}

FiguresTable CentreDesk::figuresTable() const
{
    std::vector<QString> names;
    for (const CentreUnit& unit : m_year->units())
        names.push_back(unit.label);
    return unitsTable(m_year->year(), names, m_figures.units, m_figures.all);
}

std::optional<Refusal> CentreDesk::startStatisticsExport(const QString& fileName)
{
    if (std::optional<Refusal> refusal = refusalToStart())
        return refusal;
    m_documents->startStatistics(fileName, figuresTable());
    return std::nullopt;
}
