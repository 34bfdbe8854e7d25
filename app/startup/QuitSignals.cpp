// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/startup/QuitSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace velquin {
namespace {

// The signal handler is static and has no object to reach, so the pipe's write end is kept here in
// an atomic; it is -1 while no QuitSignals lives, and a signal arriving then writes nothing.
std::atomic<int> writeEnd{-1};

}  // namespace

QuitSignals::QuitSignals(QObject* parent) : QObject(parent) {
  // O_NONBLOCK keeps the handler's write from blocking on a full pipe and ends the drain loop in
  // readPipe; O_CLOEXEC keeps both ends out of launched child processes.
  if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
    throw std::runtime_error(std::string("Cannot make the signal pipe: ") + std::strerror(errno));
  }
  // The write end is published before the handlers are installed, so a signal that arrives right
  // after sigaction already finds the pipe.
  writeEnd.store(pipe_[1]);
  notifier_ = std::make_unique<QSocketNotifier>(pipe_[0], QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, &QuitSignals::readPipe);

  struct sigaction action {};
  action.sa_handler = &QuitSignals::handle;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  // The earlier dispositions are kept so the destructor can put them back exactly.
  sigaction(SIGTERM, &action, &previousTerm_);
  sigaction(SIGINT, &action, &previousInt_);
}

QuitSignals::~QuitSignals() {
  // The handlers are restored and the write end cleared before the descriptors close, so a late
  // signal cannot write to a closed or reused descriptor.
  sigaction(SIGTERM, &previousTerm_, nullptr);
  sigaction(SIGINT, &previousInt_, nullptr);
  writeEnd.store(-1);
  notifier_.reset();
  ::close(pipe_[0]);
  ::close(pipe_[1]);
}

void QuitSignals::handle(int) {
  // errno is saved and restored because write may change it under the interrupted code.
  const int savedErrno = errno;
  const int fd = writeEnd.load();
  if (fd >= 0) {
    const char byte = 1;
    // A full pipe already holds a pending quit.
    [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
  }
  errno = savedErrno;
}

void QuitSignals::readPipe() {
  char buffer[64];
  // Every pending byte is drained, so several signals before the notifier fires still lead to a
  // single quit().
  while (::read(pipe_[0], buffer, sizeof buffer) > 0) {
  }
  QCoreApplication::quit();
}

}  // namespace velquin
