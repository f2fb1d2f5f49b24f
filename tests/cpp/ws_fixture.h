// Test helper: the loopback websocket server tests/kit/pxlib_ws_fixture.py, run as a child process.
#pragma once

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <stdexcept>
#include <string>

#include "core/rapidjson_config.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

extern char** environ;

namespace vxsdk2_test {

/// One event the fixture reported; `kind` is empty when none came in time.
struct WsEvent {
  std::string kind;
  int id = 0;
  std::string text;
  std::string target;
  rapidjson::Document document;  ///< the whole event, for its headers
  /// Return the header `name` (lower case) of an "open" event, or "" when absent.
  std::string Header(const char* name) const {
    if (!document.IsObject() || !document.HasMember("headers")) return "";
    const auto& headers = document["headers"];
    return headers.HasMember(name) && headers[name].IsString() ? headers[name].GetString() : "";
  }
};

/// Start the fixture on construction, stop it on destruction; `url()` is its ws:// address.
class WsFixture {
 public:
  WsFixture() {
    const char* source = std::getenv("VXSDK2_SOURCE_DIR");
    const std::string script = std::string(source ? source : ".") + "/tests/kit/pxlib_ws_fixture.py";
    int to_child[2];
    int from_child[2];
    if (pipe(to_child) != 0 || pipe(from_child) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
    posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
    posix_spawn_file_actions_addclose(&actions, to_child[1]);
    posix_spawn_file_actions_addclose(&actions, from_child[0]);
    std::string program = "python3";
    char* argv[] = {program.data(), const_cast<char*>(script.c_str()), nullptr};
    const int failed = posix_spawnp(&pid_, "python3", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(to_child[0]);
    close(from_child[1]);
    to_child_ = to_child[1];
    from_child_ = from_child[0];
    if (failed != 0) throw std::runtime_error("cannot start python3 for the websocket fixture");
    const WsEvent listening = NextEvent();
    if (listening.kind != "listening") throw std::runtime_error("websocket fixture did not start");
    port_ = listening.document["port"].GetInt();
  }
  WsFixture(const WsFixture&) = delete;
  WsFixture& operator=(const WsFixture&) = delete;
  ~WsFixture() {
    close(to_child_);
    close(from_child_);
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }

  int port() const { return port_; }
  /// Return "ws://127.0.0.1:<port>" followed by `path`.
  std::string url(const std::string& path = "/status") const {
    return "ws://127.0.0.1:" + std::to_string(port_) + path;
  }

  /// Send one command ({"op": op, key: value}) and wait until the fixture has carried it out.
  void Command(const std::string& op, const std::string& key = "", const std::string& value = "") {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("op");
    writer.String(op.c_str());
    if (!key.empty()) {
      writer.Key(key.c_str());
      if (key == "count") {
        writer.Int(std::stoi(value));
      } else {
        writer.String(value.c_str(), static_cast<rapidjson::SizeType>(value.size()));
      }
    }
    writer.EndObject();
    WriteLine(buffer.GetString());
    AwaitDone(op);
  }
  /// Register `texts` (a JSON array text) as the answer to every received text containing `match`.
  void Reply(const std::string& match, const std::string& texts_json) {
    WriteLine(R"({"op":"reply","match":")" + match + R"(","texts":)" + texts_json + "}");
    AwaitDone("reply");
  }

  /// Return the next event, or one with an empty kind after `limit` without any.
  WsEvent NextEvent(std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    if (!pending_.empty()) {
      WsEvent event = std::move(pending_.front());
      pending_.pop_front();
      return event;
    }
    return ReadEvent(limit);
  }

  /// Return the next event of `kind`, skipping others; empty kind when none came in time.
  WsEvent NextEventOf(const std::string& kind) {
    for (;;) {
      WsEvent event = NextEvent();
      if (event.kind.empty() || event.kind == kind) return event;
    }
  }

 private:
  // Read events until the fixture confirms `op`, keeping the others for `NextEvent`.
  void AwaitDone(const std::string& op) {
    for (;;) {
      WsEvent event = ReadEvent(std::chrono::seconds(20));
      if (event.kind.empty()) throw std::runtime_error("websocket fixture did not answer " + op);
      if (event.kind == "done") return;
      pending_.push_back(std::move(event));
    }
  }

  // Read the next event from the fixture's output.
  WsEvent ReadEvent(std::chrono::milliseconds limit) {
    std::string line;
    while (!TakeLine(line)) {
      pollfd wait{from_child_, POLLIN, 0};
      if (poll(&wait, 1, static_cast<int>(limit.count())) <= 0) return {};
      char chunk[4096];
      const ssize_t got = read(from_child_, chunk, sizeof chunk);
      if (got <= 0) return {};
      buffer_.append(chunk, static_cast<size_t>(got));
    }
    WsEvent event;
    event.document.Parse(line.c_str());
    if (!event.document.IsObject()) throw std::runtime_error("bad fixture line: " + line);
    event.kind = event.document["event"].GetString();
    if (event.document.HasMember("id")) event.id = event.document["id"].GetInt();
    if (event.document.HasMember("text")) event.text = event.document["text"].GetString();
    if (event.document.HasMember("target")) event.target = event.document["target"].GetString();
    return event;
  }

  bool TakeLine(std::string& line) {
    const auto end = buffer_.find('\n');
    if (end == std::string::npos) return false;
    line = buffer_.substr(0, end);
    buffer_.erase(0, end + 1);
    return true;
  }
  void WriteLine(const std::string& line) {
    const std::string text = line + "\n";
    if (write(to_child_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
      throw std::runtime_error("cannot command the websocket fixture");
    }
  }

  pid_t pid_ = -1;
  int to_child_ = -1;
  int from_child_ = -1;
  int port_ = 0;
  std::string buffer_;
  std::deque<WsEvent> pending_;
};

}  // namespace vxsdk2_test
