#pragma once
// One run of the browser link host: one request in, at most one reply out.
namespace folvane::browser_link {

// Reads one message from input, acts on it and writes the reply to output.
void serveOneRequest(int input, int output);

}  // namespace folvane::browser_link
