-- Run by osklet_lsp_test.sh in nvim --headless with the file to check as
-- the current buffer: require('osklet').setup(), then writes to $LSP_OUT
-- the diagnostics as LINE:COLUMN:MESSAGE (bytes, from 1), then makes an
-- edit after multibyte text, writes the edited buffer to $LSP_EDITED and
-- the diagnostics once they change.
local out = {}
local buf = vim.api.nvim_get_current_buf()

local function fail(message)
  vim.fn.writefile({ 'error: ' .. message }, os.getenv('LSP_OUT'))
  vim.cmd('cquit!')
end

local function report(count)
  if not vim.wait(60000, function()
    return #vim.diagnostic.get(buf) == count
  end, 20) then
    fail('no ' .. count .. ' diagnostics after a minute, but '
      .. #vim.diagnostic.get(buf))
  end
  local list = vim.diagnostic.get(buf)
  table.sort(list, function(a, b)
    return a.lnum < b.lnum or (a.lnum == b.lnum and a.col < b.col)
  end)
  for _, d in ipairs(list) do
    table.insert(out, string.format('%d:%d:%s', d.lnum + 1, d.col + 1, d.message))
  end
end

local function main()
require('osklet').setup()
report(tonumber(os.getenv('LSP_COUNT')))
table.insert(out, '--')

-- A second space after "Café" on line 4: one more fault, and the tab
-- after it moves on by a byte.
local line = vim.api.nvim_buf_get_lines(buf, 3, 4, true)[1]
local at = line:find('Caf\195\169', 1, true)
if at == nil then
  fail('no Café on line 4')
end
local col = at - 1 + #'Caf\195\169'
vim.api.nvim_buf_set_text(buf, 3, col, 3, col, { ' ' })
vim.cmd('silent write! ' .. vim.fn.fnameescape(os.getenv('LSP_EDITED')))
report(tonumber(os.getenv('LSP_COUNT')) + 1)

vim.fn.writefile(out, os.getenv('LSP_OUT'))
end

-- Any error ends Neovim at once, with it as the result.
local ok, err = pcall(main)
if not ok then
  fail(tostring(err))
end
vim.cmd('qall!')
