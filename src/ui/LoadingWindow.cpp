/*
 * Listens for loading progress while open; a window destroyed while open unregisters itself,
 * unless the bus has already gone.
 */
#include "ui/LoadingWindow.h"

void LoadingWindow::InitMsg() {
  Send::RegisterMsg(SendType::LoadingProgress, BroadcastCallBack::Bind<&LoadingWindow::OnLoadingProgress>(this));
}

void LoadingWindow::ClearMsg() {
  if (Send::HasInstance())
    Send::UnregisterMsg(SendType::LoadingProgress, BroadcastCallBack::Bind<&LoadingWindow::OnLoadingProgress>(this));
}

void LoadingWindow::OnDestroy() {
  if (hasOpen) ClearMsg();
}
