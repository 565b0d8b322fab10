/*
 * Talks AT-SPI over Qt D-Bus. The constructor sets ScreenReaderEnabled through the session bus,
 * asks for the accessibility bus address and opens a named connection there, which every later
 * call finds again by busName_. Queries are blocking calls with a 5 s timeout; Tree walks
 * GetChildren recursively and reads each object's role, name, text and relations. Name-change
 * signals reach PropertyChanged through the Qt event loop and are appended to heard_; the waiting
 * methods turn that loop with processEvents, and WaitForAnnouncement consumes heard_ through the
 * waited_ cursor.
 */
#include "tests/ScreenReader.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QThread>

namespace {

const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");

// The object references in a reply (a(so)).
std::vector<ScreenReader::Object> Objects(const QDBusArgument& arg) {
  std::vector<ScreenReader::Object> out;
  arg.beginArray();
  while (!arg.atEnd()) {
    QString service;
    QDBusObjectPath path;
    arg.beginStructure();
    arg >> service >> path;
    arg.endStructure();
    out.push_back({service, path.path()});
  }
  arg.endArray();
  return out;
}

// AT-SPI's names for the relations a screen reader speaks of.
std::string RelationName(uint type) {
  // Other types keep their number, so type 5 reads as "relation 5".
  switch (type) {
    case 1:
      return "label for";
    case 2:
      return "labelled by";
    default:
      return "relation " + std::to_string(type);
  }
}

// The application's object on this process' own connection.
QCoreApplication* EnsureApplication() {
  // Makes an application only when none exists, once per process; argc and argv are static because
  // QCoreApplication keeps references to them for its whole life.
  if (QCoreApplication::instance() == nullptr) {
    static int argc = 1;
    static char name[] = "screen-reader";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
  }
  return QCoreApplication::instance();
}

}  // namespace

ScreenReader::ScreenReader(const std::string& sessionBus, bool listen) {
  EnsureApplication();
  // A fresh number per instance: Qt shares connections by name, so reusing a name would hand back
  // an earlier instance's connection, possibly to another bus.
  static int serial = 0;
  const QString sessionName = QStringLiteral("session-%1").arg(++serial);
  QDBusConnection session =
      QDBusConnection::connectToBus(QString::fromStdString(sessionBus), sessionName);
  if (!session.isConnected()) {
    error_ = "cannot reach the session bus " + sessionBus;
    return;
  }
  // A screen reader starting: every program started from now on offers its
  // windows on the accessibility bus. This also starts that bus.
  QDBusMessage on = QDBusMessage::createMethodCall(
      QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
      QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
  on << QStringLiteral("org.a11y.Status") << QStringLiteral("ScreenReaderEnabled")
     << QVariant::fromValue(QDBusVariant(true));
  // The answer is awaited, so when the constructor returns the flag is already set for programs
  // started later.
  QDBusMessage answer = session.call(on, QDBus::Block, 10000);
  QDBusReply<QString> address =
      session.call(QDBusMessage::createMethodCall(
                       QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                       QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")),
                   QDBus::Block, 10000);
  QDBusConnection::disconnectFromBus(sessionName);
  if (answer.type() == QDBusMessage::ErrorMessage || !address.isValid()) {
    error_ = "no accessibility bus (at-spi2-core): " + answer.errorMessage().toStdString() + " " +
             address.error().message().toStdString();
    return;
  }
  busName_ = QStringLiteral("a11y-%1").arg(serial);
  QDBusConnection bus = QDBusConnection::connectToBus(address.value(), busName_);
  if (!bus.isConnected()) {
    error_ = "cannot reach the accessibility bus " + address.value().toStdString();
    return;
  }
  // Without listen, no signal is connected and no event registered, so heard_ stays empty.
  if (!listen) return;
  // Empty service and path match the signal from any object of any program.
  bus.connect({}, {}, QStringLiteral("org.a11y.atspi.Event.Object"),
              QStringLiteral("PropertyChange"), this, SLOT(PropertyChanged(QDBusMessage)));
  // Programs send the events some listener has asked the registry for.
  QDBusMessage ask = QDBusMessage::createMethodCall(
      QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/registry"),
      QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("RegisterEvent"));
  ask << QStringLiteral("object:property-change:accessible-name") << QStringList() << QString();
  const QDBusMessage registered = bus.call(ask, QDBus::Block, 10000);
  if (registered.type() == QDBusMessage::ErrorMessage) {
    error_ = "cannot listen on the accessibility bus: " + registered.errorMessage().toStdString();
  }
}

ScreenReader::~ScreenReader() {
  if (!busName_.isEmpty()) QDBusConnection::disconnectFromBus(busName_);
}

std::string ScreenReader::Name(const Object& o) {
  QDBusMessage get = QDBusMessage::createMethodCall(
      o.service, o.path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
  get << kAccessible << QStringLiteral("Name");
  // Any failed reply, a 5 s timeout included, gives an empty name, so a blank name and an error
  // look alike.
  QDBusReply<QDBusVariant> name = QDBusConnection(busName_).call(get, QDBus::Block, 5000);
  return name.isValid() ? name.value().variant().toString().toStdString() : std::string();
}

QRect ScreenReader::Extents(const Object& o) {
  QDBusMessage get = QDBusMessage::createMethodCall(
      o.service, o.path, QStringLiteral("org.a11y.atspi.Component"), QStringLiteral("GetExtents"));
  get << uint{0};  // screen coordinates
  const QDBusMessage reply = QDBusConnection(busName_).call(get, QDBus::Block, 5000);
  // An error or empty reply gives a null QRect.
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
  const QDBusArgument arg = reply.arguments().front().value<QDBusArgument>();
  int x = 0, y = 0, width = 0, height = 0;
  arg.beginStructure();
  arg >> x >> y >> width >> height;
  arg.endStructure();
  return {x, y, width, height};
}

std::optional<ScreenReader::Object> ScreenReader::WaitForProgram(const std::string& name) {
  const Object registry{QStringLiteral("org.a11y.atspi.Registry"),
                        QStringLiteral("/org/a11y/atspi/accessible/root")};
  QElapsedTimer waited;
  waited.start();
  // Polls the registry's children for 10 s, fetching each application's name; the first exact
  // match wins, and processEvents keeps queued signals flowing meanwhile.
  while (waited.elapsed() < 10000) {
    const QDBusMessage reply = QDBusConnection(busName_).call(
        QDBusMessage::createMethodCall(registry.service, registry.path, kAccessible,
                                       QStringLiteral("GetChildren")),
        QDBus::Block, 5000);
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
      for (const Object& app : Objects(reply.arguments().front().value<QDBusArgument>())) {
        if (Name(app) == name) return app;
      }
    }
    QCoreApplication::processEvents();
    QThread::msleep(50);
  }
  return std::nullopt;
}

std::vector<ScreenReader::Read> ScreenReader::Tree(const Object& root) {
  std::vector<Read> out;
  const QDBusConnection bus(busName_);
  // Depth first, each object pushed before its children: a program with children A and B, where A
  // has one child, gives depths 0, 1, 2, 1.
  std::function<void(const Object&, int)> walk = [&](const Object& o, int depth) {
    Read read;
    read.object = o;
    read.depth = depth;
    read.name = Name(o);
    QDBusReply<QString> role =
        bus.call(QDBusMessage::createMethodCall(o.service, o.path, kAccessible,
                                                QStringLiteral("GetRoleName")),
                 QDBus::Block, 5000);
    // "?" marks a role that could not be read; text stays empty for objects without the Text
    // interface.
    read.role = role.isValid() ? role.value().toStdString() : "?";
    QDBusMessage text = QDBusMessage::createMethodCall(
        o.service, o.path, QStringLiteral("org.a11y.atspi.Text"), QStringLiteral("GetText"));
    text << 0 << -1;
    QDBusReply<QString> said = bus.call(text, QDBus::Block, 5000);
    if (said.isValid()) read.text = said.value().toStdString();
    const QDBusMessage relations =
        bus.call(QDBusMessage::createMethodCall(o.service, o.path, kAccessible,
                                                QStringLiteral("GetRelationSet")),
                 QDBus::Block, 5000);
    if (relations.type() == QDBusMessage::ReplyMessage && !relations.arguments().isEmpty()) {
      const QDBusArgument arg = relations.arguments().front().value<QDBusArgument>();
      arg.beginArray();
      // Each entry is a relation type with its targets; one pair is kept per target, so a label
      // for two objects gives two pairs.
      while (!arg.atEnd()) {
        uint type = 0;
        arg.beginStructure();
        arg >> type;
        for (const Object& other : Objects(arg)) {
          read.relations.emplace_back(RelationName(type), Name(other));
        }
        arg.endStructure();
      }
      arg.endArray();
    }
    out.push_back(read);
    const QDBusMessage children =
        bus.call(QDBusMessage::createMethodCall(o.service, o.path, kAccessible,
                                                QStringLiteral("GetChildren")),
                 QDBus::Block, 5000);
    if (children.type() == QDBusMessage::ReplyMessage && !children.arguments().isEmpty()) {
      for (const Object& child : Objects(children.arguments().front().value<QDBusArgument>())) {
        walk(child, depth + 1);
      }
    }
  };
  walk(root, 0);
  return out;
}

void ScreenReader::PropertyChanged(const QDBusMessage& message) {
  // Only the property named in the first argument counts; changes to any other property are
  // ignored.
  if (message.arguments().isEmpty() ||
      message.arguments().front().toString() != QLatin1String("accessible-name")) {
    return;
  }
  const Object source{message.service(), message.path()};
  QDBusReply<QString> role = QDBusConnection(busName_).call(
      QDBusMessage::createMethodCall(source.service, source.path, kAccessible,
                                     QStringLiteral("GetRoleName")),
      QDBus::Block, 5000);
  // The name is read back from the object, not taken from the signal, so it is the name when the
  // signal is handled.
  heard_.push_back({role.isValid() ? role.value().toStdString() : "?", Name(source)});
}

std::optional<ScreenReader::Announcement> ScreenReader::WaitForAnnouncement(
    const std::function<bool(const Announcement&)>& wanted, std::chrono::milliseconds limit) {
  QElapsedTimer waited;
  waited.start();
  for (;;) {
    // waited_ persists across calls: each announcement is offered to one call only, and a match is
    // returned with the cursor already past it.
    for (; waited_ < heard_.size(); ++waited_) {
      if (wanted(heard_[waited_])) return heard_[waited_++];
    }
    // The list is scanned before the deadline is checked, so even a zero limit looks once.
    if (waited.elapsed() >= limit.count()) return std::nullopt;
    // Lets up to 50 ms of queued D-Bus signals reach PropertyChanged.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QThread::msleep(10);
  }
}
