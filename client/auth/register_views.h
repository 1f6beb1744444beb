#pragma once

namespace veltora::auth {

// Adds the four public views of the session (LoginPage, AccountTypePage, Register,
// VerifyEmailPage) to the view registry. Calling it again changes nothing.
void registerViews();

} // namespace veltora::auth
