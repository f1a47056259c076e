// The engine's only window onto its surroundings: status text, busy pictures, pending events,
// questions and messages, the halt request and the few option controls read while a run goes.
// The desktop program implements it with Qt, trelmox-cli with standard error, tests with a fake.
#ifndef TRELMOX_ENGINE_HOST_H_
#define TRELMOX_ENGINE_HOST_H_

#include <string>
#include <string_view>

namespace trelmox {

class Host {
 public:
  virtual ~Host() = default;

  // The status panel's text.
  virtual void ShowStatus(std::string_view text) = 0;
  // False when status texts are shown nowhere, so that a run need not build them; the texts
  // shown are the same either way.
  virtual bool WantsStatus() const { return true; }
  // Visible state of the two busy pictures.
  virtual void SetBusyPictures(bool firstVisible, bool secondVisible) = 0;
  // Lets pending window events run; Halt is pressed during these calls.
  virtual void LetEventsRun() = 0;
  // A question with Yes and No buttons; true for Yes.
  virtual bool AskYesNo(std::string_view question) = 0;
  // A message with an OK button.
  virtual void ShowMessage(std::string_view text) = 0;

  virtual bool HaltRequested() const = 0;
  virtual void SetHaltRequested(bool on) = 0;

  // Live option reads of a running compare.
  virtual bool FmvlChecked() = 0;
  virtual std::string UdcTag() = 0;       // the Dudc tag edit's text
  virtual std::string UdcEmbedded() = 0;  // the Dudc Yes/No box's text
};

}  // namespace trelmox

#endif  // TRELMOX_ENGINE_HOST_H_
