// Page 1, "Bike": the pick-up system (motorbike type, synchronization method,
// lobes and channels), the tachometer output, pick-up polarities and the
// unit's program version.
#pragma once

#include <QHash>
#include <array>
#include <span>

#include "shell/pages/BikeModel.h"
#include "shell/pages/BoundPage.h"

class QGridLayout;
class QGroupBox;

namespace ravset::shell {

class BikePage : public BoundPage {
  Q_OBJECT

 public:
  explicit BikePage(ParameterPages& pages, QWidget* parent = nullptr);

  void RefreshStatus() override;
  void Tick(int32_t tick) override;

  // ComboBoxBikeChange: the user chose a motorbike type.
  void ComboBoxBikeChange();
  // The unit's information block, read by the unit job.
  void SetUnitInfo(std::span<const uint8_t, 150> info);

  // Control lists per channel (index = channel - 1).
  struct Channel {
    QGroupBox* group;
    QLabel* zacLabel;
    QLabel* endLabel;
    SpinField* zac;
    SpinField* end;
    QCheckBox* zacH2;
    QCheckBox* endH2;
    QCheckBox* zacP2;
    QCheckBox* endP2;
    QCheckBox* t2;
    QLabel* fullSync;  // live synchronization state, written by the monitor
  };
  const std::array<Channel, settings::kChannels>& Channels() const { return ch_; }

 protected:
  void PrepareLoad(const settings::SettingsImage& img) override;
  void LoadExtra(const settings::SettingsImage& img) override;
  void StoreExtra(settings::SettingsImage& img) const override;
  void RetranslateExtra() override;

 private:
  void BuildChannels(QGroupBox* special, QGridLayout* grid, int firstRow);
  void AlignChannelColumns();
  QWidget* Named(const QString& name);

  CodedList* bike_ = nullptr;
  CodedList* synchro_ = nullptr;
  CodedList* perRev_ = nullptr;
  CodedList* fourStroke_ = nullptr;
  CodedList* synchPos_ = nullptr;
  CodedRadioGroup* polarity_[2] = {};
  SpinField* tacho_ = nullptr;
  SpinField* lobes_ = nullptr;
  SpinField* outputs_ = nullptr;
  SpinField* revWo_ = nullptr;
  QLabel* revWoLabel_ = nullptr;
  QGroupBox* special_ = nullptr;
  std::array<QLabel*, 3> verze_{};
  QLabel* programmings_ = nullptr;
  QLabel* unitExtra_ = nullptr;
  std::array<Channel, settings::kChannels> ch_{};
  std::array<QGridLayout*, settings::kChannels> chGrid_{};
  QHash<QString, QWidget*> named_;
};

}  // namespace ravset::shell
