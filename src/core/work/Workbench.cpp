#include "work/Workbench.h"

#include "browse/YearListings.h"
#include "common/Clock.h"
#include "delivery/Delivery.h"
#include "delivery/TransferReadOut.h"
#include "records/FaultYear.h"
#include "records/YearFile.h"
#include "settings/CertificatePin.h"
#include "settings/FileSuffix.h"
#include "settings/RegistrySettings.h"
#include "settings/SettingsFile.h"

#include <QTimer>

namespace {

Notice plain(const QString& text)
{
    return {Notice::Kind::Plain, text};
}

Notice error(const QString& text)
{
    return {Notice::Kind::Error, text};
}

} // namespace

Workbench::Workbench(QObject* parent) : QObject(parent)
{
    m_year = new FaultYear(this);
    m_year->setObjectName(QStringLiteral("Records"));
    m_listings = new YearListings(*m_year, this);
    m_delivery = new Delivery(this);
    m_announcer = new Announcer(this);
    m_documents = new DocumentDesk(*m_announcer, this);

    connect(m_year, &FaultYear::saved, this, &Workbench::saveWritten);
    connect(m_delivery, &Delivery::connecting, this, &Workbench::deliveryConnecting);
    connect(m_delivery, &Delivery::progress, this, &Workbench::deliveryProgress);
    connect(m_delivery, &Delivery::readOut, m_announcer, &Announcer::setText);
    connect(m_delivery, &Delivery::finished, this, &Workbench::deliveryFinished);
    m_documents->followedBy(this);
    const auto wordsStale = [this] { m_wordsStale = true; };
    connect(m_year, &FaultYear::linesReplaced, this, wordsStale);
    connect(m_year, &FaultYear::lineAdded, this, wordsStale);
    connect(m_year, &FaultYear::lineChanged, this, wordsStale);
    connect(m_year, &FaultYear::lineRemoved, this, wordsStale);

    // Half a minute: a fault becomes overdue on the minute, and is marked
    // within one minute of it, however the timer falls against the clock.
    m_minute = new QTimer(this);
    m_minute->setInterval(30'000);
    connect(m_minute, &QTimer::timeout, this, &Workbench::minuteTick);
    m_minute->start();
}

void Workbench::minuteTick()
{
    m_listings->refreshOverdue();
    emit minutePassed();
}

void Workbench::setSettings(const SettingsValues& values)
{
    m_settings = values;
    m_listings->setRepairTerm(values.repairTermHours);
}

Workbench::~Workbench()
{
    m_wordsGathering.waitForFinished();
}

void Workbench::prepareEntryWords()
{
    if (!m_wordsStale || m_wordsGathering.isRunning() || m_year->year() == 0)
        return;
    m_wordsStale = false;
    const RecordList lines = m_year->lines(); // shared, not copied
    // The year before is read again only when it is another one than last time.
    const QString before = yearFileName(m_year->year() - 1, m_settings.suffix);
    const bool readBefore = before != m_wordsYearBefore;
    m_wordsYearBefore = before;
    const RecordList known = m_words.yearBefore;
    m_wordsGathering.run([lines, before, readBefore, known] {
        RecordList earlier = known;
        if (readBefore) {
            earlier.clear();
            if (readYearFile(before, earlier, nullptr) != ReadOutcome::Read)
                earlier.clear(); // a year before that cannot be read offers nothing
        }
        return collectEntryWords(lines, earlier);
    });
}

void Workbench::entryWordsGathered()
{
    m_words = m_wordsGathering.result();
    emit entryWordsReady();
}

std::optional<Notice> Workbench::loadSettings()
{
    const SettingsLoad load = loadStoredSettings(settingsFileName());
    switch (load.source) {
    case SettingsLoad::Source::Failed:
        return error(load.error);
    case SettingsLoad::Source::None:
        return Notice{Notice::Kind::Warning,
                      QStringLiteral("Програмата не е настроена за работа.\r\nМоля извършете "
                                     "нужните настройки.")};
    case SettingsLoad::Source::File:
    case SettingsLoad::Source::Registry:
        setSettings(settingsFromList(load.lines));
        break;
    }
    return std::nullopt;
}

Workbench::SettingsStored Workbench::storeSettings(const SettingsValues& typed)
{
    SettingsValues values = typed;
    values.directory = normalisedDirectory(values.directory);
    QString problem;
    const std::optional<SettingsList> lines = settingsToList(values, &problem);
    if (!lines)
        return {false, typed, plain(problem)};
    values.fingerprint = normalisedFingerprint(values.fingerprint).value_or(QString());
    setSettings(values);
    const Outcome written = writeSettingsFile(settingsFileName(), *lines);
    if (!written.ok())
        return {false, values, error(written.message)};
    if (!WriteRegistrySettings(*lines))
        return {true, values, plain(QStringLiteral("Грешка при записването на настройките."))};
    return {true, values, std::nullopt};
}

// The suffix is part of the year file's name, so openYear() and startSave() ask this before they
// build that name. A null result means the suffix can be used.
std::optional<Notice> Workbench::suffixProblem() const
{
    const std::optional<QString> problem = fileSuffixProblem(m_settings.suffix);
    if (!problem)
        return std::nullopt;
    return plain(QStringLiteral("Файлът с данни не може да бъде отворен или записан: суфиксът на "
                                "файла в настройките %1.\r\nПоправете го в настройките.")
                     .arg(*problem));
}

std::optional<Notice> Workbench::openYear(int year)
{
    if (m_year->isUnsaved())
        return plain(QStringLiteral("Преди да отворите данните за друга година, съхранете "
                                    "тези за текущата."));
    if (std::optional<Notice> problem = suffixProblem())
        return problem;
    const Outcome opened = m_year->open(yearFileName(year, m_settings.suffix), year);
    if (!opened.ok())
        return error(opened.message);
    return std::nullopt;
}

std::optional<Refusal> Workbench::refusalToStart(Busy step) const
{
    if (m_busy == Busy::Idle)
        return std::nullopt;
    // The same step twice is the first one still going: nothing to say.
    if (m_busy == step)
        return Refusal{};
    const bool uploading = m_busy == Busy::Saving || m_busy == Busy::Delivering;
    if (step == Busy::Saving && m_busy == Busy::Delivering)
        return Refusal{plain(QStringLiteral("Предаването на данните в сървъра още не е завършило. "
                                            "Запазете отново, когато то приключи."))};
    if (step == Busy::Saving && m_busy == Busy::Printing)
        return Refusal{plain(QStringLiteral("Данните още се записват в PDF файл. Запазете, когато "
                                            "записът приключи."))};
    if (step == Busy::Saving)
        return Refusal{plain(QStringLiteral("Данните още се експортират. Запазете, когато "
                                            "експортирането приключи."))};
    if (uploading && step == Busy::Printing)
        return Refusal{plain(QStringLiteral("Предаването на данните в сървъра още не е завършило. "
                                            "Запишете PDF файла, когато то приключи."))};
    if (uploading)
        return Refusal{plain(QStringLiteral("Предаването на данните в сървъра още не е завършило. "
                                            "Експортирайте, когато то приключи."))};
    return Refusal{};
}

std::optional<Refusal> Workbench::startSave()
{
    if (std::optional<Refusal> refusal = refusalToStart(Busy::Saving))
        return refusal;
    if (m_year->year() == 0) // no year has been opened
        return Refusal{};
    if (std::optional<Notice> problem = suffixProblem())
        return Refusal{problem};
    m_savedFile = yearFileName(m_year->year(), m_settings.suffix);
    setBusy(Busy::Saving);
    m_year->startSave(m_savedFile);
    return std::nullopt;
}

void Workbench::saveWritten(const SaveResult& written)
{
    if (!written.ok()) {
        m_announcer->tell(error(written.message));
        setBusy(Busy::Idle);
        return;
    }
    emit yearSaved();
    // What another program had written into the file, merged, is told first.
    if (!written.notice.isEmpty())
        m_announcer->tell({Notice::Kind::Warning, written.notice});
    setBusy(Busy::Delivering);
    m_delivery->start(m_savedFile, m_settings);
}

void Workbench::deliveryConnecting(qint32 archiveSize)
{
    m_archiveSize = archiveSize;
    m_announcer->begin(QStringLiteral("Моля почакайте. Данните се предават в сървъра."),
                       archiveSize);
}

void Workbench::deliveryProgress(qint32 bytesSent)
{
    m_announcer->setValue(gaugePosition(bytesSent, m_archiveSize));
}

void Workbench::deliveryFinished(const DeliveryResult& result)
{
    // A transfer's box goes before its result is told; a failure before the
    // transfer is told with the box still up.
    if (result.step == DeliveryResult::Step::Transfer)
        m_announcer->end();
    if (result.ok()) {
        m_announcer->tell({Notice::Kind::Information, result.message});
    } else if (result.step == DeliveryResult::Step::Archive) {
        m_announcer->tell(error(result.cause));
        m_announcer->tell(plain(result.message));
    } else {
        m_announcer->tell(error(result.message));
    }
    m_announcer->end();
    setBusy(Busy::Idle);
}

std::optional<Refusal> Workbench::startExport(ExportOrder order)
{
    if (std::optional<Refusal> refusal = refusalToStart(Busy::Exporting))
        return refusal;
    m_documents->startReport(std::move(order), m_year->lines());
    return std::nullopt;
}

std::optional<Refusal> Workbench::startStatisticsExport(const QString& fileName)
{
    if (std::optional<Refusal> refusal = refusalToStart(Busy::Exporting))
        return refusal;
    m_documents->startStatistics(fileName, m_year->lines(), m_year->year(), Clock::now(),
                                 m_settings.repairTermHours);
    return std::nullopt;
}

YearStatistics Workbench::statistics() const
{
    return computeYearStatistics(m_year->lines(), m_year->year(), Clock::now(),
                                 m_settings.repairTermHours);
}

void Workbench::setPdfJob(DocumentJob* job)
{
    m_documents->setPdfJob(job);
}

std::optional<Refusal> Workbench::startPdf(ExportOrder order)
{
    if (std::optional<Refusal> refusal = refusalToStart(Busy::Printing))
        return refusal;
    if (!m_documents->canWritePdf())
        return Refusal{};
    m_documents->startPdf(std::move(order), m_year->lines());
    return std::nullopt;
}

Workbench::Closing Workbench::closing(const std::optional<FaultEntry>& typed) const
{
    const bool waits = m_busy == Busy::Saving || m_busy == Busy::Exporting ||
                       m_busy == Busy::Printing ||
                       (m_busy == Busy::Delivering && m_delivery->transferring());
    if (waits)
        return Closing::Wait;
    if (typed && entryTyped(*typed))
        return Closing::AskTypedEntry;
    if (m_year->isUnsaved())
        return Closing::AskUnsaved;
    return Closing::Allowed;
}

void Workbench::close()
{
    m_year->clear();
    // Every pending step of a delivery ends quietly.
    m_delivery->abort();
    if (m_busy == Busy::Delivering) {
        m_announcer->end();
        setBusy(Busy::Idle);
    }
}

void Workbench::setBusy(Busy busy)
{
    // Setting the state it already has emits nothing, so busyChanged() stands for a real change.
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged(busy);
}
