-- osklet: layout checks of Eiffel classes in Neovim, through osklet-lsp
-- and Neovim's own language client.
--
--   require('osklet').setup()
--
-- in init.lua starts osklet-lsp for every .e buffer and shows its
-- diagnostics as you type; formatting and code actions fix the layout.
-- Options (all optional):
--   cmd             the server and its arguments, default
--                   { 'osklet-lsp', '--stdio' }
--   pattern         the buffers to check, default { '*.e' }
--   format_on_save  fix each one's layout before it is written, default
--                   false
--   tab_width       the tab width of the fix, 1 to 16, default 4
-- Works with Neovim 0.7 (vim.lsp.start_client) and later (vim.lsp.start).

local M = {}

local defaults = {
  cmd = { 'osklet-lsp', '--stdio' },
  pattern = { '*.e' },
  format_on_save = false,
}

M.config = vim.deepcopy(defaults)

-- Neovim 0.7 has no vim.lsp.start: one client, started once, serves every
-- buffer.
local client_id = nil

local function client_config()
  return {
    name = 'osklet',
    cmd = M.config.cmd,
    -- The check needs no project; the folder Neovim runs in will do.
    root_dir = vim.loop.cwd(),
    init_options = M.config.tab_width and { tabWidth = M.config.tab_width },
  }
end

-- The osklet client of buffer `bufnr`, or nil.
local function client_of(bufnr)
  local clients = vim.lsp.get_clients
      and vim.lsp.get_clients({ bufnr = bufnr, name = 'osklet' })
    or vim.lsp.buf_get_clients(bufnr)
  for _, client in pairs(clients) do
    if client.name == 'osklet' then
      return client
    end
  end
  return nil
end

-- Fixes the layout of buffer `bufnr` (default: the current one) with
-- osklet-lsp, whatever other servers format it, and waits for the fix.
function M.format(bufnr)
  bufnr = bufnr or vim.api.nvim_get_current_buf()
  local client = client_of(bufnr)
  if client == nil then
    return
  end
  local params = {
    textDocument = { uri = vim.uri_from_bufnr(bufnr) },
    -- Asked for by the protocol; the fix's tab width is tab_width.
    options = { tabSize = 4, insertSpaces = false },
  }
  local response, err =
    client.request_sync('textDocument/formatting', params, 5000, bufnr)
  if response and response.result then
    vim.lsp.util.apply_text_edits(response.result, bufnr,
      client.offset_encoding)
  elseif err or (response and response.err) then
    vim.notify('osklet: ' .. tostring(err or response.err.message),
      vim.log.levels.WARN)
  end
end

-- Checks buffer `bufnr` (default: the current one) with osklet-lsp.
function M.attach(bufnr)
  bufnr = bufnr or vim.api.nvim_get_current_buf()
  if vim.lsp.start then
    vim.lsp.start(client_config(), { bufnr = bufnr })
    return
  end
  if client_id == nil or vim.lsp.get_client_by_id(client_id) == nil then
    client_id = vim.lsp.start_client(client_config())
  end
  if client_id ~= nil then
    vim.lsp.buf_attach_client(bufnr, client_id)
  end
end

function M.setup(options)
  M.config = vim.tbl_deep_extend('force', vim.deepcopy(defaults), options or {})
  local group = vim.api.nvim_create_augroup('osklet', { clear = true })
  vim.api.nvim_create_autocmd({ 'BufReadPost', 'BufNewFile' }, {
    group = group,
    pattern = M.config.pattern,
    callback = function(event)
      M.attach(event.buf)
    end,
  })
  if M.config.format_on_save then
    vim.api.nvim_create_autocmd('BufWritePre', {
      group = group,
      pattern = M.config.pattern,
      callback = function(event)
        M.format(event.buf)
      end,
    })
  end
  -- Buffers already open when setup runs go through the autocommands
  -- themselves, so that their names are matched as a buffer's read later
  -- is: a pattern without a '/' against the file's name alone.
  for _, bufnr in ipairs(vim.api.nvim_list_bufs()) do
    if vim.api.nvim_buf_is_loaded(bufnr) then
      vim.api.nvim_exec_autocmds('BufReadPost',
        { group = group, buffer = bufnr, modeline = false })
    end
  end
end

return M
