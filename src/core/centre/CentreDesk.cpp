#include "centre/CentreDesk.h"

#include "centre/CentreFetch.h"
#include "common/Clock.h"
#include "common/HeapReuse.h"
#include "report/ReportJob.h"
#include "report/StatisticsJob.h"
#include "settings/SettingsFile.h"
#include "work/DocumentJob.h"
#include "work/DocumentNotices.h"

#include <QDir>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

namespace {

Notice error(const QString& text)
{
    return {Notice::Kind::Error, text};
}

} // namespace

CentreDesk::CentreDesk(const QString& folder, QObject* parent)
    : QObject(parent), m_folder(QDir(folder).absolutePath()),
      m_year(std::make_unique<CentreYear>()), m_report(new ReportJob(this)),
      m_fetch(new CentreFetch(this)), m_statistics(new StatisticsJob(this))
{
    connect(m_statistics, &StatisticsJob::finished, this, &CentreDesk::reportFinished);
    connect(m_fetch, &CentreFetch::progress, this, &CentreDesk::fetchProgress);
    connect(m_fetch, &CentreFetch::stepText, this, &CentreDesk::progressText);
    connect(m_fetch, &CentreFetch::finished, this, &CentreDesk::fetchFinished);
    m_worker.setMaxThreadCount(1);
    connect(&m_reader, &QFutureWatcherBase::finished, this, &CentreDesk::yearRead);
    connect(m_report, &ReportJob::gauge, this, &CentreDesk::progressValue);
    connect(m_report, &ReportJob::finished, this, &CentreDesk::reportFinished);
}

CentreDesk::~CentreDesk()
{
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

bool CentreDesk::openYear(int year)
{
    if (m_busy != Busy::Idle)
        return false;
    m_chosenYear = year;
    setBusy(Busy::Reading);
    emit progressBegan(QStringLiteral("Моля почакайте. Файловете на звената се четат."), 0);
    const QStringList folders = sourceFolders();
    const QString folder = m_folder;
    const QDateTime now = Clock::now();
    // The names too are read off the window's thread: the table is outside input.
    m_reader.setFuture(QtConcurrent::run(&m_worker, [folders, folder, year, now] {
        auto opened = std::make_shared<Opened>();
        opened->year =
            CentreYear(readCentreYear(folders, year), year, UnitNames::readFrom(folder));
        opened->figures = computeCentreFigures(opened->year, now);
        giveBackFreedMemory();
        return opened;
    }));
    return true;
}

void CentreDesk::yearRead()
{
    const std::shared_ptr<Opened> read = m_reader.result();
    m_year = std::make_unique<CentreYear>(std::move(read->year));
    m_figures = std::move(read->figures);
    m_search.invalidate();
    setBusy(Busy::Idle);
    emit progressEnded();
    emit opened();
}

Listed CentreDesk::list(const CentreListing& what, QDate today)
{
    return listCentre(*m_year, what, today, m_search);
}

bool CentreDesk::startExport(ExportOrder order)
{
    if (m_busy != Busy::Idle)
        return false;
    setBusy(Busy::Exporting);
    emit progressBegan(ExportingText, 100);
    const int rows = std::max<int>(int(order.indexes.size()), 1);
    m_report->start(
        order.fileName, order.heading, std::move(order.indexes), m_year->lines(),
        [rows](int k) { return k * 100 / rows; }, std::move(order.units));
    return true;
}

void CentreDesk::reportFinished(const ReportResult& result)
{
    // A finished job's gauge is full before the box says so.
    if (result.ok)
        emit progressValue(100);
    setBusy(Busy::Idle);
    emit told(exportEndNotice(result));
    emit progressEnded();
}

void CentreDesk::setPdfJob(DocumentJob* job)
{
    m_pdf = job;
    m_pdf->setParent(this);
    connect(m_pdf, &DocumentJob::gauge, this, &CentreDesk::progressValue);
    connect(m_pdf, &DocumentJob::finished, this, &CentreDesk::pdfFinished);
}

bool CentreDesk::startPdf(ExportOrder order)
{
    if (m_busy != Busy::Idle || !m_pdf)
        return false;
    setBusy(Busy::Printing);
    emit progressBegan(PdfWritingText, 100);
    m_pdf->start(order.fileName, order.heading, std::move(order.indexes), m_year->lines(),
                 std::move(order.units));
    return true;
}

void CentreDesk::pdfFinished(const ReportResult& result)
{
    if (result.ok)
        emit progressValue(100);
    setBusy(Busy::Idle);
    emit told(pdfEndNotice(result));
    emit progressEnded();
}

bool CentreDesk::startFetch()
{
    if (m_busy != Busy::Idle || !m_settings)
        return false;
    setBusy(Busy::Fetching);
    emit progressBegan(QStringLiteral("Моля почакайте. Архивите на звената се изтеглят."), 100);
    m_fetch->start(*m_settings, m_chosenYear, cacheFolder());
    return true;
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
    emit progressValue(total > 0 ? int(done * 100 / total) : 0);
}

void CentreDesk::fetchFinished(const FetchOutcome& outcome)
{
    emit progressEnded();
    emit told(fetchNotice(outcome, m_chosenYear));
    setBusy(Busy::Idle);
    if (outcome.ok())
        openYear(m_chosenYear);
}

Notice fetchNotice(const FetchOutcome& outcome, int year)
{
    if (!outcome.ok())
        return error(outcome.text);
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

bool CentreDesk::startStatisticsExport(const QString& fileName)
{
    if (m_busy != Busy::Idle)
        return false;
    setBusy(Busy::Exporting);
    emit progressBegan(ExportingText, 0);
    m_statistics->start(fileName, figuresTable());
    return true;
}
