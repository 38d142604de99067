/*
 * Declares the window's adapter as a class nested in TMorvexF, so it can reach the window's
 * private menus and fields and forward the TToolContext interface to them.
 */
#pragma once
// The main window as the context of its tools.

#include "digitize/Tool.h"
#include "workspace/Morvexu2.h"

class TMorvexF::TToolHost : public TToolContext {
 public:
  explicit TToolHost(TMorvexF& w) : FW(w) {}
  TImageView& View() override;
  TScreenState& OnScreen() override;
  TDataSetState& Data() override;
  TDisplaySettings& Display() override;
  TOutlineSettings& Outlines() override;
  bool Option(TToolOption o) const override;
  void SetMode(Tmode m) override;
  void SetStatus(const std::string& text) override;
  void AddToListing(const std::string& line) override;
  void UpdateObjects() override;
  void ShowLandmarkCount(int n) override;
  void Popup(TPopupKind kind, int nearestPoint) override;

 private:
  // A reference, not owned: the window must outlive its host.
  TMorvexF& FW;
};
