/*
 * Holds the single worker and feeds its thread: post queues each job on m_context, which lives in
 * that thread, and the thread's event loop runs them one after another.
 */
#include "services/device_worker.h"

#include <QCoreApplication>
#include <QThread>

namespace brisqa {

namespace {

DeviceWorker *s_instance = nullptr;

} // namespace

DeviceWorker &DeviceWorker::instance()
{
    if (!s_instance) {
        s_instance = new DeviceWorker;
        // Stopped with the application object: a thread must not outlive it.
        qAddPostRoutine(&DeviceWorker::stop);
    }
    return *s_instance;
}

void DeviceWorker::stop()
{
    if (!s_instance)
        return;
    // The thread is null if nothing was ever posted. wait() returns only after a running job has
    // ended, so m_context is deleted when no job can still be running on it.
    if (s_instance->m_thread) {
        s_instance->m_thread->quit();
        s_instance->m_thread->wait();
        delete s_instance->m_context;
        delete s_instance->m_thread;
    }
    delete s_instance;
    s_instance = nullptr;
}

void DeviceWorker::post(std::function<void()> job)
{
    if (!m_thread) {
        m_thread = new QThread;
        m_thread->setObjectName(QStringLiteral("devices"));
        m_context = new QObject;
        m_context->moveToThread(m_thread);
        m_thread->start();
    }
    ++m_calls;
    QMetaObject::invokeMethod(m_context, std::move(job), Qt::QueuedConnection);
}

} // namespace brisqa
