#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <type_traits>
#include <utility>

// One thread of its own and a watcher of the work run on it: each run() is
// done there, one after the other, and its end comes back on the thread of
// the owner, which is then given the result. The thread ends with this
// object, not at the process's exit, so what a library keeps for it is freed
// while the library lives. The destructor waits for work under way.
template <typename Result> class OneWorker final {
public:
    // `done` is called on the owner's thread after each run, with the result
    // or, when it takes none, without (it may then read result()).
    template <typename Done> OneWorker(QObject* owner, Done done)
    {
        m_thread.setMaxThreadCount(1);
        QObject::connect(&m_watcher, &QFutureWatcherBase::finished, owner,
                         [this, done = std::move(done)] {
                             if constexpr (std::is_invocable_v<Done, const Result&>)
                                 done(m_watcher.result());
                             else
                                 done();
                         });
    }
    ~OneWorker() { m_watcher.waitForFinished(); }
    OneWorker(const OneWorker&) = delete;
    OneWorker& operator=(const OneWorker&) = delete;

    template <typename... Work> void run(Work&&... work)
    {
        m_watcher.setFuture(QtConcurrent::run(&m_thread, std::forward<Work>(work)...));
    }
    bool isRunning() const { return m_watcher.isRunning(); }
    void waitForFinished() { m_watcher.waitForFinished(); }
    // The last run's result, once it has ended.
    Result result() const { return m_watcher.result(); }

private:
    QThreadPool m_thread;
    QFutureWatcher<Result> m_watcher;
};
