// The keys the window hands to the focused map editor before its menu shortcuts see them (Tab,
// Enter, Space and the arrows), and the editor the Advance - and + commands step. A page that
// holds a map editor registers it with an adapter (the editor's HandleKey and its step of the
// selected values) and removes it before the editor goes.
#pragma once

#include <QObject>
#include <vector>

class QWidget;

namespace ravset::shell {

class MapKeyTarget {
 public:
  virtual ~MapKeyTarget() = default;
  // True when the editor used the key; the window then consumes it.
  virtual bool OfferKey(int qtKey, Qt::KeyboardModifiers mods) = 0;
  // Steps the selected values (or the active one) by delta.
  virtual void StepSelection(int delta) = 0;
};

class MapKeyRouter : public QObject {
 public:
  // `window`: keys are routed only while the focus is inside it.
  explicit MapKeyRouter(QWidget& window);
  ~MapKeyRouter() override;

  void Add(QWidget* editor, MapKeyTarget* target);
  void Remove(QWidget* editor);
  // The first registered editor that holds the keyboard focus (itself or a child of it).
  MapKeyTarget* Focused() const;
  static bool RoutedKey(int qtKey);

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  struct Entry {
    QWidget* editor;
    MapKeyTarget* target;
  };
  QWidget& window_;
  std::vector<Entry> entries_;
};

}  // namespace ravset::shell
