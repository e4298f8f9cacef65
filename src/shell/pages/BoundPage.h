// A page whose controls are declared against catalogue fields: the control
// list loads and stores them, routes their events to the change scheduling,
// and applies captions and accessible names in the current language.
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <vector>

#include "shell/pages/Controls.h"
#include "shell/pages/FieldBinding.h"
#include "shell/pages/Page.h"
#include "shell/pages/ParameterPages.h"

namespace ravset::shell {

class BoundPage : public Page {
  Q_OBJECT

 public:
  BoundPage(int index, ParameterPages& pages, QWidget* parent = nullptr);
  ~BoundPage() override;

  // Bound controls from the image, then the page's own part, then RefreshStatus.
  void LoadFrom(const settings::SettingsImage& image) final;
  // Bound controls into the image, then the page's own part.
  void StoreTo(settings::SettingsImage& image) const final;
  // Captions from the caption sets, accessible names, then the page's own texts.
  void Retranslate() final;
  // The catalogue field a declared control is bound to; nullptr for others.
  const settings::FieldDef* BoundField(const QWidget* control) const;

 protected:
  // Declaring controls: each creates the control, names it and binds it.
  SpinField* Spin(const char* role, const FieldBinding& b, QWidget* parent = nullptr);
  QCheckBox* Check(const char* name, const FieldBinding& b, QWidget* parent = nullptr);
  CodedList* List(const char* name, const FieldBinding& b, std::span<const CodedItem> items,
                  QWidget* parent = nullptr);
  // route false: the page handles the group's clicks itself.
  CodedRadioGroup* Radio(const char* name, const FieldBinding& b, bool horizontal = false,
                         QWidget* parent = nullptr, bool route = true);
  QLabel* Label(const char* name, QWidget* buddy = nullptr, QWidget* parent = nullptr);
  // A control without a caption of its own gets this accessible name source.
  void Buddy(QLabel* label, QWidget* control) { buddies_.emplace_back(label, control); }
  // Events of controls that are not bound (or bound by the page itself).
  void Route(SpinField* s);
  void Route(QCheckBox* c);
  void Route(CodedList* l);
  void Route(CodedRadioGroup* g);

  // Before the bound controls load (ranges that follow the image).
  virtual void PrepareLoad(const settings::SettingsImage&) {}
  virtual void LoadExtra(const settings::SettingsImage&) {}
  virtual void StoreExtra(settings::SettingsImage&) const {}
  virtual void RetranslateExtra() {}

  ParameterPages& pages_;

 private:
  enum class Ctl : uint8_t { Spin, Check, List, Radio };
  struct Bound {
    QWidget* w;
    FieldBinding b;
    Ctl ctl;
  };
  std::vector<Bound> bound_;
  std::vector<std::pair<QLabel*, QWidget*>> buddies_;
};

// Strips the mnemonic '&' for accessible names.
QString PlainText(QString t);

}  // namespace ravset::shell
