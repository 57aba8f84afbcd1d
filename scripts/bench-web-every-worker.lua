-- wrk: each request a different worker and year of the bench register (users 0-999,
-- years 2015-2024), each wrk thread from its own place in the round, so that no page
-- is asked for again before ten thousand others: every answer is made anew.
local threads = 0
function setup(thread)
  thread:set("n", threads * 5003)
  threads = threads + 1
end
function request()
  n = n + 1
  local user = n % 1000
  local year = 2015 + math.floor(n / 1000) % 10
  return wrk.format(nil, "/workers/" .. user .. "?year=" .. year)
end
