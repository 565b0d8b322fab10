#pragma once

#include <QObject>
#include <QRect>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QDBusMessage;

// ScreenReader: the accessibility bus as a screen reader reads it.
//
// Given a desktop's session bus, it turns the screen reader on there (as
// Orca does when it starts), so that programs started afterwards offer their
// windows on the accessibility bus; then it finds a program's objects there,
// reads each one's role, name, text, place and relations, and listens for
// name changes, as a screen reader does to announce them. Everything comes
// from the bus, nothing from inside the program. Every wait is bounded.
class ScreenReader final : public QObject {
  Q_OBJECT

 public:
  // An object on the bus.
  struct Object {
    QString service;
    QString path;
    bool operator==(const Object&) const = default;
  };
  // What one object says of itself.
  struct Read {
    Object object;
    int depth = 0;  // 0 for the program itself
    std::string role;
    std::string name;
    std::string text;                                            // its text, where it offers one
    std::vector<std::pair<std::string, std::string>> relations;  // relation, other's name
  };
  // A name change as a screen reader hears it: the object and its new name.
  struct Announcement {
    std::string role;
    std::string name;
  };

  // With `listen`, it asks programs for their name changes, as a screen
  // reader does; a program then passes every key it is given to the bus
  // first (where a screen reader may take it) and takes it back from there.
  explicit ScreenReader(const std::string& sessionBus, bool listen = true);
  ~ScreenReader() override;

  const std::string& Error() const { return error_; }

  // The program of that name on the bus, once it is there.
  std::optional<Object> WaitForProgram(const std::string& name);
  // The object and everything under it, in the order the bus lists them.
  std::vector<Read> Tree(const Object& root);
  std::string Name(const Object& o);
  // Where the object is on the screen, in pixels.
  QRect Extents(const Object& o);

  // Waits until a name change heard since the last call (or the start)
  // satisfies `wanted`; the ones heard meanwhile are kept in Heard().
  std::optional<Announcement> WaitForAnnouncement(
      const std::function<bool(const Announcement&)>& wanted,
      std::chrono::milliseconds limit = std::chrono::seconds(10));
  const std::vector<Announcement>& Heard() const { return heard_; }

 private Q_SLOTS:
  void PropertyChanged(const QDBusMessage& message);

 private:
  std::string error_;
  QString busName_;
  std::vector<Announcement> heard_;
  std::size_t waited_ = 0;
};
