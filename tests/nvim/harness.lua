-- What the scripts that the Neovim tests run share: a failure written
-- where the shell script looks for it, then Neovim ended with an error; a
-- wait of a minute at most for a state; and the script's body run so that
-- any error ends Neovim at once, with the error as the result.
--   local harness = dofile(<this file>)
--   harness.result = <the file a failure goes to>
--   harness.run(main)
local harness = {}

function harness.fail(message)
  vim.fn.writefile({ 'error: ' .. message }, harness.result)
  vim.cmd('cquit!')
end

-- Polls `done` every `interval` ms (20 by default) until it is true; fails
-- with "no <what> after a minute" where it never is.
function harness.wait(what, done, interval)
  if not vim.wait(60000, done, interval or 20) then
    harness.fail('no ' .. what .. ' after a minute')
  end
end

function harness.run(main)
  local ok, err = pcall(main)
  if not ok then
    harness.fail(tostring(err))
  end
  vim.cmd('qall!')
end

return harness
