-- Run by osklet_lsp_fix_test.sh in nvim --headless with a file to fix as
-- the current buffer and LSP_OUT naming a folder for the results. The
-- buffer is fixed as LSP_MODE says and written to LSP_OUT/fixed.e: by
-- formatting (format), by its quick fixes one at a time (quick-fixes), by
-- the fix of the whole (fix-all); or (save) setup() has format_on_save and
-- tab_width = LSP_TAB_WIDTH, and the file is written where it is. An error
-- goes to LSP_OUT/error.
local buf = vim.api.nvim_get_current_buf()
local out = os.getenv('LSP_OUT')

local harness = dofile(vim.fn.fnamemodify(
  debug.getinfo(1, 'S').source:sub(2), ':h') .. '/harness.lua')
harness.result = out .. '/error'
local fail = harness.fail

local function wait(what, condition)
  harness.wait(what, condition, 10)
end

local function wait_for_diagnostics(count)
  wait(count .. ' diagnostics', function()
    return #vim.diagnostic.get(buf) == count
  end)
end

local function write(name)
  vim.cmd('silent write! ' .. vim.fn.fnameescape(out .. '/' .. name))
end

-- Asks for the code actions with `context` and takes the first whose kind
-- is `kind`, as a user picks it from the menu of vim.ui.select; waits for
-- the buffer to change.
local function take_action(context, kind)
  local tick = vim.api.nvim_buf_get_changedtick(buf)
  local chosen = false
  vim.ui.select = function(items, _, on_choice)
    for _, item in ipairs(items) do
      local action = item[2]
      if action.kind == kind then
        if kind == 'quickfix' and action.isPreferred ~= true then
          fail('a quick fix that is not preferred: ' .. action.title)
        end
        chosen = true
        on_choice(item)
        return
      end
    end
    fail('no ' .. kind .. ' action among ' .. #items)
  end
  vim.lsp.buf.code_action(context)
  wait('change by the ' .. kind .. ' action', function()
    return chosen and vim.api.nvim_buf_get_changedtick(buf) ~= tick
  end)
end

-- Each way of fixing in a session of its own, on the file as it was, so
-- that no diagnostic of an earlier text is about.
local function start()
  require('osklet').setup()
  wait_for_diagnostics(tonumber(os.getenv('LSP_COUNT')))
end

local function format()
  start()
  if vim.lsp.buf.format then
    vim.lsp.buf.format({ timeout_ms = 60000 })
  else
    vim.lsp.buf.formatting_sync(nil, 60000)
  end
  write('fixed.e')
end

-- One quick fix at a time, on the first fault left, until the server
-- publishes none.
local function quick_fixes()
  start()
  for _ = 1, tonumber(os.getenv('LSP_COUNT')) do
    local left = vim.diagnostic.get(buf)
    if #left == 0 then
      break
    end
    table.sort(left, function(a, b)
      return a.lnum < b.lnum or (a.lnum == b.lnum and a.col < b.col)
    end)
    vim.api.nvim_win_set_cursor(0, { left[1].lnum + 1, left[1].col })
    take_action(nil, 'quickfix')
    wait('fewer than ' .. #left .. ' diagnostics', function()
      return #vim.diagnostic.get(buf) < #left
    end)
  end
  write('fixed.e')
end

local function fix_all()
  start()
  -- Neovim 0.7 sends `only` as a string.
  take_action({ only = 'source.fixAll' }, 'source.fixAll.osklet')
  write('fixed.e')
end

local function save()
  require('osklet').setup({
    format_on_save = true,
    tab_width = tonumber(os.getenv('LSP_TAB_WIDTH')),
  })
  wait_for_diagnostics(tonumber(os.getenv('LSP_COUNT')))
  vim.cmd('silent write')
end

local modes = {
  format = format,
  ['quick-fixes'] = quick_fixes,
  ['fix-all'] = fix_all,
  save = save,
}
harness.run(modes[os.getenv('LSP_MODE')])
