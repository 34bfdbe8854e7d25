// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tray/GeneratorThumbnail.h"

#include <QCoreApplication>
#include <QPointer>

#include <memory>

#include "app/tray/ResumeGate.h"

namespace velquin {

void generatorThumbnail(ThumbnailGenerator& generator, Scheduler& scheduler,
                        const std::filesystem::path& path, double timeout, QObject* context,
                        std::function<void(std::optional<QImage>)> done) {
  // The gate is shared by both callbacks so it lives until the later of them is gone.
  auto gate = std::make_shared<ResumeGate>();
  // Runs on the GUI thread; the requester is checked there, never on a worker.
  auto deliver = [requester = QPointer<QObject>(context),
                  done = std::move(done)](std::optional<QImage> image) {
    if (requester) {
      done(std::move(image));
    }
  };
  auto finish = [gate, deliver](std::optional<QImage> image) {
    // Whichever of the answer or the time-out comes second returns here without delivering.
    if (!gate->claim()) {
      return;
    }
    // The call is queued on the application object so that deliver runs on the GUI thread, even
    // when finish is called on the generator's thread.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [deliver, image = std::move(image)]() mutable { deliver(std::move(image)); },
        Qt::QueuedConnection);
  };
  generator.request(path, finish);
  // If the time-out claims the gate first, the result delivered is nothing.
  scheduler.after(timeout, context, [finish] { finish(std::nullopt); });
}

}  // namespace velquin
