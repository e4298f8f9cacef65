// The page controls bound to the image: a spin field (edit box with arrows),
// coded lists as drop-down or radio group, and the text lookup of the pages.
#pragma once

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QSpinBox>
#include <span>
#include <utility>
#include <vector>

#include "shell/pages/BikeModel.h"

class QLineEdit;

namespace ravset::shell {

// A number field with arrows. Its objectName is "UpDown" + role and its edit
// box's "Edit" + role. Typed text may carry the field's unit and thousands
// separators; values beyond the range are limited to it. Arrow clicks and
// Enter are told apart so that arrows can wait for the last click.
class SpinField : public QSpinBox {
  Q_OBJECT

 public:
  SpinField(const QString& role, QWidget* parent = nullptr);

  QLineEdit* Edit() const { return lineEdit(); }
  // Unit accepted after a typed number ("rpm", "ms", "°", "%").
  void SetUnit(const QString& unit) { unit_ = unit; }
  const QString& Unit() const { return unit_; }
  // Values shown as words ("pickup 1" for -1).
  void SetSpecialTexts(std::vector<std::pair<int, QString>> texts) { special_ = std::move(texts); }
  void SetArrowsShown(bool shown);
  // The accessible name of the field and of its edit box.
  void SetAccessibleName(const QString& name);
  // Enter moves on like Tab.
  void FocusNext() { focusNextChild(); }
  // Writes a value as the program does (never an edit of the user).
  void WriteValue(int v);
  // The value the edit box holds now, limited to the range; the current
  // value when the text is no number.
  int TypedValue() const;
  // Parses a typed text; false when it is no number.
  bool ParseTyped(const QString& text, int* value) const;

 signals:
  void ArrowClicked();
  void EnterPressed();
  void LeftEdit();

 protected:
  void stepBy(int steps) override;
  QValidator::State validate(QString& text, int& pos) const override;
  int valueFromText(const QString& text) const override;
  QString textFromValue(int v) const override;
  void keyPressEvent(QKeyEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

 private:
  QString unit_;
  std::vector<std::pair<int, QString>> special_;
};

// A drop-down list whose items carry codes (the byte stored).
class CodedList : public QComboBox {
  Q_OBJECT

 public:
  explicit CodedList(const QString& name, QWidget* parent = nullptr);
  // Items afresh in the current language; the selection follows its code.
  void SetItems(std::span<const CodedItem> items);
  // The first item of the code, or none (index -1).
  void SelectCode(int code);
  // The selected item's code; 255 when none is selected.
  int Code() const;
};

// A radio group whose buttons carry codes. Buttons beyond the items given stay
// hidden, so a group keeps its height when its items change.
class CodedRadioGroup : public QGroupBox {
  Q_OBJECT

 public:
  explicit CodedRadioGroup(const QString& name, QWidget* parent = nullptr, bool horizontal = false);
  void SetItems(const std::vector<std::pair<int, QString>>& items, int totalButtons);
  void SelectCode(int code);
  int Code() const;
  QButtonGroup* Buttons() const { return group_; }
  std::vector<QAbstractButton*> ButtonList() const;

 signals:
  void Clicked();

 private:
  QButtonGroup* group_;
  bool horizontal_;
};

// Text of a control in a language from the caption sets: the window's own sets
// first, then the pages' sets; empty when none is known.
QString PageCaption(const char* name);
// The pages' hint of a control (empty when none).
QString PageHint(const char* name);
// Resolves a LangText or plain text in the current language.
QString LangQ(const char* text);

}  // namespace ravset::shell
