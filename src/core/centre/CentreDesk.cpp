#include "centre/CentreDesk.h"

#include "common/Clock.h"
#include "report/ReportJob.h"
#include "work/DocumentJob.h"

#include <QDir>
#include <QtConcurrent/QtConcurrentRun>

namespace {

const QString SettingsFileName = QStringLiteral("Quendar.ini");

Notice error(const QString& text)
{
    return {Notice::Kind::Error, text};
}

} // namespace

CentreDesk::CentreDesk(const QString& folder, QObject* parent)
    : QObject(parent), m_folder(QDir(folder).absolutePath()),
      m_year(std::make_unique<CentreYear>()), m_report(new ReportJob(this))
{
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
    return {m_folder, cacheFolder()};
}

QList<int> CentreDesk::yearsFound() const
{
    return centreYearsIn(sourceFolders());
}

void CentreDesk::loadSettings()
{
    const SettingsLoad load = loadStoredSettings(QDir(m_folder).filePath(SettingsFileName));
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
    if (m_busy != Busy::Idle && m_busy != Busy::Fetching)
        return false;
    setBusy(Busy::Reading);
    emit progressBegan(QStringLiteral("Моля почакайте. Файловете на звената се четат."), 0);
    const QStringList folders = sourceFolders();
    const UnitNames names = UnitNames::readFrom(m_folder);
    const QDateTime now = Clock::now();
    m_reader.setFuture(QtConcurrent::run(&m_worker, [folders, year, names, now] {
        auto opened = std::make_shared<Opened>();
        opened->year = CentreYear(readCentreYear(folders, year), year, names);
        opened->figures = computeCentreFigures(opened->year, now);
        opened->openCount = int(openFaults(opened->year.lines()).size());
        return opened;
    }));
    return true;
}

void CentreDesk::yearRead()
{
    const std::shared_ptr<Opened> read = m_reader.result();
    m_year = std::make_unique<CentreYear>(std::move(read->year));
    m_figures = std::move(read->figures);
    m_openCount = read->openCount;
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
    emit progressBegan(QStringLiteral("Моля почакайте. Данните се експортират."), 100);
    const int rows = std::max<int>(int(order.indexes.size()), 1);
    m_report->start(order.fileName, order.heading, std::move(order.indexes), m_year->lines(),
                    [rows](int k) { return k * 100 / rows; });
    return true;
}

void CentreDesk::reportFinished(const ReportResult& result)
{
    setBusy(Busy::Idle);
    if (result.ok)
        emit told({Notice::Kind::Information, QStringLiteral("Данните експортирани успешно.")});
    else
        emit told(error(reportFailureText(result)));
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
    emit progressBegan(QStringLiteral("Моля почакайте. Данните се записват в PDF файл."), 100);
    m_pdf->start(order.fileName, order.heading, std::move(order.indexes), m_year->lines());
    return true;
}

void CentreDesk::pdfFinished(const ReportResult& result)
{
    setBusy(Busy::Idle);
    if (result.ok)
        emit told({Notice::Kind::Information, QStringLiteral("Данните са записани в PDF файл.")});
    else
        emit told(error(QStringLiteral("Грешка при записа на данните в PDF файл.")));
    emit progressEnded();
}

bool CentreDesk::startFetch()
{
    return false;
}

bool CentreDesk::startStatisticsExport(const QString& fileName)
{
    Q_UNUSED(fileName);
    return false;
}
