/*
 * Runs a read on a second thread while the calling thread polls it and keeps the window drawn. Two
 * atomics carry the progress out, and m_stopped carries the wish to stop in.
 */
#include "modules/setup/WorkbookReading.h"

#include "platform/ui/widgets/ProgressBar.h"
#include "platform/ui/prompts/PromptService.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <chrono>
#include <future>

namespace {

// Steps of the bar: a part's bytes are mapped onto them.
constexpr int BarSteps = 1000;

} // namespace

WorkbookReading::WorkbookReading(QWidget* parent)
    : QWidget(parent), m_label(new QLabel(this)), m_bar(new ui::ProgressBar(this)),
      m_stop(new QPushButton(QStringLiteral("停止读取"), this))
{
    setObjectName(QStringLiteral("WorkbookReading"));
    m_bar->setMaximumValue(BarSteps);
    m_bar->setTextVisible(false);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_label);
    layout->addWidget(m_bar, 1);
    layout->addWidget(m_stop);
    connect(m_stop, &QPushButton::clicked, this, &WorkbookReading::stop);
    hide();
}

bool WorkbookReading::run(const QString& what, const Read& read)
{
    std::atomic<qint64> done{0};
    std::atomic<qint64> total{0};
    m_stopped = false;
    m_running = true;
    m_label->setText(what);
    m_bar->setCurrentValue(0);
    show();
    // Called on the reading thread, so it touches atomics and no widget; returning false asks the
    // reader to stop.
    const sheet::XlsxReader::Progress progress = [&](qint64 d, qint64 t) {
        done = d;
        total = t;
        return !m_stopped;
    };
    // The strip is drawn, and a stop already asked for is seen, before the read begins.
    ui::prompts().pumpEvents();
    // The thread uses locals of this function by reference, so run must not return before the read
    // has ended.
    std::future<void> reading = std::async(std::launch::async, [&] { read(progress); });
    while (reading.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        const qint64 of = total;
        // 300 of 1200 bytes give step 250; an unknown total shows 0. The product is 64-bit, so
        // large files do not overflow it.
        m_bar->setCurrentValue(of > 0 ? int(done * BarSteps / of) : 0);
        ui::prompts().pumpEvents();
    }
    // An exception thrown by the read is rethrown here, on the calling thread.
    reading.get();
    hide();
    m_running = false;
    return !m_stopped;
}
