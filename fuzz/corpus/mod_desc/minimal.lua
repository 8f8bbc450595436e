function data() return { info = { name = "x" } } end
