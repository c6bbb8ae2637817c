// What a typed chart keeps to follow the query it was drawn from.
#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include "host/following/query_follower.h"

namespace tessil::embedding {

/// The query a chart was last drawn from, and its follower while the chart follows it.
class ChartFollowing {
 public:
  /// The chart was drawn from `query`: following, if on, goes on with the new query.
  void drawnFrom(host::FollowedQuery query);
  /// The chart was drawn from something else: there is nothing to follow any more.
  void forget();
  /// Starts following, with a whole read of the query; error 91 when the chart was drawn
  /// from no query.
  host::FollowStep follow(host::ChartControl& control, std::chrono::milliseconds interval);
  /// One step of the follower; nothing while not following.
  host::FollowStep poll(host::ChartControl& control, std::chrono::milliseconds wait);
  void stop() { follower_.reset(); }
  bool following() const { return follower_ != nullptr; }

 private:
  std::optional<host::FollowedQuery> query_;
  std::unique_ptr<host::QueryFollower> follower_;
};

}  // namespace tessil::embedding
